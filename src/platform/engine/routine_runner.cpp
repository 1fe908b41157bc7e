/*
 * Drives each started routine from one list entry, whose cursor holds the innermost waiting
 * coroutine and its condition. `Start` runs a routine at once up to its first wait, and
 * `ResumeAll` takes it on from there.
 */
#include "platform/engine/routine_runner.h"

#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/engine/component.h"
#include "platform/engine/time.h"

namespace Platform {

std::shared_ptr<Operation> RoutineRunner::Start(const Component& host, Routine routine) {
    const auto started = m_routines.insert(m_routines.end(), Started{&host, std::move(routine)});
    // A wait writes through this pointer, so it must be set before the first resume.
    started->routine.m_frame.promise().cursor = &started->cursor;
    started->cursor.innermost = started->routine.m_frame;
    // Copied first, because `Resume` erases the entry of a routine that finishes.
    auto outcome = started->outcome;
    Resume(started);
    return outcome;
}

void RoutineRunner::ResumeAll() {
    for (auto next = m_routines.begin(); next != m_routines.end();) {
        const auto started = next++;
        // `NextFrame` relies on the frame check: its condition is always true, yet a routine
        // resumed in frame 7 goes on in frame 8 at the earliest.
        if (started->lastFrame != GetTime().FrameCount() && started->cursor.canResume()) Resume(started);
    }
}

void RoutineRunner::EndAllOf(const Component& host) {
    m_routines.remove_if([&](const Started& started) {
        if (started.host != &host) return false;
        started.outcome->Fail("the routine's host was destroyed");
        return true;
    });
}

void RoutineRunner::Resume(std::list<Started>::iterator started) {
    started->lastFrame = GetTime().FrameCount();
    started->cursor.innermost.resume();

    // The innermost coroutine was resumed, but only the outermost frame tells whether the whole
    // routine is over.
    const Routine::Frame frame = started->routine.m_frame;
    if (!frame.done()) return;
    if (const auto& error = frame.promise().error) {
        const Component& host = *started->host;
        started->outcome->Fail(Log::Exception("a routine of " + TypeName(typeid(host)), error));
    } else {
        started->outcome->Succeed();
    }
    m_routines.erase(started);
}

}  // namespace Platform
