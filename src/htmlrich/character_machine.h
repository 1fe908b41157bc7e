// What the converter's two tokenizers share: a current state, fed one character at a time, and one buffer
// that each state hands on to the next. One thread to an object.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/text.h"

namespace HtmlRich {

/// The UTF-8 bytes of one character, or a single byte that belongs to none.
using Character = std::string_view;

template <typename Machine>
class MachineStatus {
public:
    explicit MachineStatus(Machine& owner) : machine(owner) {}
    virtual ~MachineStatus() = default;

    virtual void Enter() {}
    virtual void Exit() {}
    virtual void ApendChar(Character /*character*/) {}
    /// At the end of the input.
    virtual void EndApend() {}

protected:
    Machine& machine;
};

template <typename Status>
class CharacterMachine {
public:
    // The states point back to their machine.
    CharacterMachine(const CharacterMachine&) = delete;
    CharacterMachine& operator=(const CharacterMachine&) = delete;

    Status& CurrentStatus() const { return *_currentStatus; }

    void EnterStats(Status& status) {
        if (_currentStatus) _currentStatus->Exit();
        _currentStatus = &status;
        status.Enter();
    }

    void AddChar(Character character) {
        for (const char byte : character) _characterList.push_back(byte);
    }

    /// Empties the buffer and gives what it held.
    std::string MergeChar() {
        std::string text = _characterList;
        _characterList.clear();
        return text;
    }

    /// Feeds every character of `text`, then the end of the input.
    void Run(std::string_view text) {
        while (!text.empty()) _currentStatus->ApendChar(TakeCharacter(text));
        _currentStatus->EndApend();
    }

protected:
    CharacterMachine() = default;
    ~CharacterMachine() = default;

private:
    static Character TakeCharacter(std::string_view& text) {
        const char* const begin = text.data();
        if (static_cast<unsigned char>(*begin) < 0x80) {
            text.remove_prefix(1);
        } else {
            Platform::TakeCodePoint(text);
        }
        return {begin, text.data()};
    }

    Status* _currentStatus = nullptr;
    std::string _characterList;
};

}  // namespace HtmlRich
