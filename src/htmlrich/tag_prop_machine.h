// The tokenizer that cuts the text of one start tag into its name and attributes. One thread to an object.
#pragma once

#include <optional>
#include <string>

#include "htmlrich/character_machine.h"
#include "htmlrich/prop_map.h"

namespace HtmlRich {

class TagPropMachine;
using TagPropStatus = MachineStatus<TagPropMachine>;

/// Before the "<".
struct TagPropDefaultStatus final : TagPropStatus {
    using TagPropStatus::TagPropStatus;
    void ApendChar(Character character) override;
};

/// In the tag's name.
struct TagPropStartStatus final : TagPropStatus {
    using TagPropStatus::TagPropStatus;
    void ApendChar(Character character) override;
};

/// Between attributes.
struct TagPropSpaceStatus final : TagPropStatus {
    using TagPropStatus::TagPropStatus;
    void ApendChar(Character character) override;
};

/// In an attribute's name.
struct TagPropKeyStatus final : TagPropStatus {
    using TagPropStatus::TagPropStatus;
    void ApendChar(Character character) override;
};

/// After a "=", where a double quote must follow.
struct TagPropValStatus final : TagPropStatus {
    using TagPropStatus::TagPropStatus;
    void ApendChar(Character character) override;
};

/// In a value.
struct TagPropValStartStatus final : TagPropStatus {
    using TagPropStatus::TagPropStatus;
    void ApendChar(Character character) override;
};

/// After a value's closing quote, up to the next blank.
struct TagPropValEndStatus final : TagPropStatus {
    using TagPropStatus::TagPropStatus;
    void ApendChar(Character character) override;
};

/// After a "/" or ">": the rest is ignored.
struct TagPropEndStatus final : TagPropStatus {
    using TagPropStatus::TagPropStatus;
};

/// Only the blank separates, and names and values are taken as written. Throws `HtmlError` for a text that
/// does not start with "<", a value without double quotes, and an attribute that is given twice.
class TagPropMachine : public CharacterMachine<TagPropStatus> {
public:
    TagPropMachine() { EnterStats(tagPropDefaultStatus); }

    void SavePropKV() { propKV.Add(propKey, propVal); }

    TagPropDefaultStatus tagPropDefaultStatus{*this};
    TagPropStartStatus tagPropStartStatus{*this};
    TagPropEndStatus tagPropEndStatus{*this};
    TagPropSpaceStatus tagPropSpaceStatus{*this};
    TagPropKeyStatus tagPropKeyStatus{*this};
    TagPropValStatus tagPropValStatus{*this};
    TagPropValStartStatus tagPropValStartStatus{*this};
    TagPropValEndStatus tagPropValEndStatus{*this};

    /// Absent until a name has ended.
    std::optional<std::string> tagName;
    std::string propKey;
    std::string propVal;
    PropMap propKV;
};

}  // namespace HtmlRich
