/*
 * Reads a start tag one character at a time. The current status collects the character with
 * `AddChar`, or takes the collected text with `MergeChar` and picks the next status with
 * `EnterStats`. Each attribute is stored as soon as it ends. A name or attribute is kept only once
 * the character that ends it arrives, so text cut off before that leaves no trace in the results.
 */
#include "htmlrich/tag_prop_machine.h"

#include <fmt/core.h>

#include "htmlrich/html_error.h"

namespace HtmlRich {
namespace {

bool IsSeparator(Character character) {
    return character == " " || character == "/" || character == ">";
}

void PassSeparator(TagPropMachine& machine, Character separator) {
    if (separator == " ") {
        machine.EnterStats(machine.tagPropSpaceStatus);
    } else {
        machine.EnterStats(machine.tagPropEndStatus);
    }
}

}  // namespace

void TagPropDefaultStatus::ApendChar(Character character) {
    if (character == " ") return;
    if (character != "<")
        throw HtmlError(fmt::format("语法错误,TagPropDefaultStatus遇到异常字符{0}", character));
    machine.EnterStats(machine.tagPropStartStatus);
}

void TagPropStartStatus::ApendChar(Character character) {
    if (IsSeparator(character)) {
        machine.tagName = machine.MergeChar();
        PassSeparator(machine, character);
    } else {
        machine.AddChar(character);
    }
}

void TagPropSpaceStatus::ApendChar(Character character) {
    // A further blank enters this same status again, so a run of blanks makes no empty attribute.
    if (IsSeparator(character)) {
        PassSeparator(machine, character);
    } else {
        // This character already belongs to the attribute's name, and the key status will see only
        // those after it.
        machine.AddChar(character);
        machine.EnterStats(machine.tagPropKeyStatus);
    }
}

void TagPropKeyStatus::ApendChar(Character character) {
    if (character == "=") {
        machine.propKey = machine.MergeChar();
        machine.EnterStats(machine.tagPropValStatus);
    } else if (IsSeparator(character)) {
        machine.propKey = machine.MergeChar();
        // An attribute without "=" gets an empty value. Without the clearing it would take over
        // the value of the attribute before it.
        machine.propVal.clear();
        machine.SavePropKV();
        PassSeparator(machine, character);
    } else {
        machine.AddChar(character);
    }
}

void TagPropValStatus::ApendChar(Character character) {
    if (character != "\"") {
        throw HtmlError(fmt::format("TagPropValStartStatus语法错误，意料之外的字符{0}", character));
    }
    machine.EnterStats(machine.tagPropValStartStatus);
}

void TagPropValStartStatus::ApendChar(Character character) {
    if (character == "\"") {
        machine.propVal = machine.MergeChar();
        machine.SavePropKV();
        machine.EnterStats(machine.tagPropValEndStatus);
    } else {
        // Blanks, "/" and ">" are ordinary characters inside the quotes.
        machine.AddChar(character);
    }
}

void TagPropValEndStatus::ApendChar(Character character) {
    if (IsSeparator(character)) PassSeparator(machine, character);
}

}  // namespace HtmlRich
