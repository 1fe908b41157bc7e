// The tokenizer that cuts HTML into texts and whole tags for the tree builder. One thread to an object.
#pragma once

#include "htmlrich/character_machine.h"
#include "htmlrich/html_tag_analyer.h"

namespace HtmlRich {

class HtmlMachine;
using HtmlStatus = MachineStatus<HtmlMachine>;

/// In running text.
struct HtmlDefaultStatus final : HtmlStatus {
    using HtmlStatus::HtmlStatus;
    void ApendChar(Character character) override;
    void EndApend() override;
};

/// Right after a "<".
struct HtmlStartOrEndStatus final : HtmlStatus {
    using HtmlStatus::HtmlStatus;
    void ApendChar(Character character) override;
};

/// In a start tag.
struct HtmlStartTagStatus final : HtmlStatus {
    using HtmlStatus::HtmlStatus;
    void ApendChar(Character character) override;
};

/// Between double quotes, where ">" and "/" do not end the tag.
struct HtmlStartTagWriteValueStatus final : HtmlStatus {
    using HtmlStatus::HtmlStatus;
    void ApendChar(Character character) override;
};

/// In an end tag.
struct HtmlEndTagStatus final : HtmlStatus {
    using HtmlStatus::HtmlStatus;
    void ApendChar(Character character) override;
};

/// After a "/" in a start tag, which makes the element childless.
struct HtmlSingleTagStatus final : HtmlStatus {
    using HtmlStatus::HtmlStatus;
    void ApendChar(Character character) override;
};

/// A tag that the input leaves unfinished is dropped.
class HtmlMachine : public CharacterMachine<HtmlStatus> {
public:
    HtmlMachine() { EnterStats(htmlDefaultStatus); }

    HtmlTagAnalyer htmlTagAnalyer;

    HtmlDefaultStatus htmlDefaultStatus{*this};
    HtmlStartOrEndStatus htmlStartOrEndStatus{*this};
    HtmlStartTagStatus htmlStartTagStatus{*this};
    HtmlStartTagWriteValueStatus htmlStartTagWriteValueStatus{*this};
    HtmlEndTagStatus htmlEndTagStatus{*this};
    HtmlSingleTagStatus htmlSingleTagStatus{*this};
};

}  // namespace HtmlRich
