/*
 * Each state gathers characters in the shared buffer and, at the character that ends a piece,
 * empties it into the tree builder and picks the next state. "a<b>c</b>" yields the text "a", the
 * tag "<b>", the text "c" and the end tag "</b>". Brackets stay in the tags' text.
 */
#include "htmlrich/html_machine.h"

namespace HtmlRich {

void HtmlDefaultStatus::ApendChar(Character character) {
    if (character == "<") {
        // The text must leave the buffer before the "<" is added below, since that already belongs
        // to the tag.
        machine.htmlTagAnalyer.AddTextNode(machine.MergeChar());
        machine.EnterStats(machine.htmlStartOrEndStatus);
    }
    machine.AddChar(character);
}

void HtmlDefaultStatus::EndApend() {
    // The other states keep the empty base version, so whatever they have buffered is never handed
    // on.
    machine.htmlTagAnalyer.AddLastTextNode(machine.MergeChar());
}

void HtmlStartOrEndStatus::ApendChar(Character character) {
    machine.AddChar(character);
    if (character == "/") {
        machine.EnterStats(machine.htmlEndTagStatus);
    } else {
        machine.EnterStats(machine.htmlStartTagStatus);
    }
}

void HtmlStartTagStatus::ApendChar(Character character) {
    machine.AddChar(character);
    if (character == "\"") {
        machine.EnterStats(machine.htmlStartTagWriteValueStatus);
    } else if (character == "/") {
        machine.EnterStats(machine.htmlSingleTagStatus);
    } else if (character == ">") {
        machine.htmlTagAnalyer.AddTagNode(machine.MergeChar());
        machine.EnterStats(machine.htmlDefaultStatus);
    }
}

void HtmlStartTagWriteValueStatus::ApendChar(Character character) {
    machine.AddChar(character);
    // Back to the start tag, so further attributes may follow.
    if (character == "\"") machine.EnterStats(machine.htmlStartTagStatus);
}

void HtmlEndTagStatus::ApendChar(Character character) {
    machine.AddChar(character);
    if (character != ">") return;
    machine.htmlTagAnalyer.AppendEnd(machine.MergeChar());
    machine.EnterStats(machine.htmlDefaultStatus);
}

void HtmlSingleTagStatus::ApendChar(Character character) {
    machine.AddChar(character);
    if (character != ">") return;
    machine.htmlTagAnalyer.AddSingleNode(machine.MergeChar());
    machine.EnterStats(machine.htmlDefaultStatus);
}

}  // namespace HtmlRich
