// Routines: coroutines that the frame loop resumes. Main thread only.
//
//     Routine Blink(Handle<SceneObject> lamp) {
//         co_await WaitSeconds(1);
//         if (lamp) lamp->SetActive(false);
//     }
//     host.StartRoutine(Blink(lamp));
//
// A routine outlives the call that starts it, so it takes its arguments by value and is never a capturing
// lambda. It can wait for `NextFrame`, `WaitSeconds`, `WaitRealSeconds`, a `shared_ptr` to an `Operation`,
// or another `Routine`, which then runs as part of it and passes its exceptions on.
//
// GCC 12 mishandles lambdas and braced values written inside a `co_await` expression (it destroys them
// twice). Give such a value a name on a line of its own first.
#pragma once

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/engine/operation.h"

namespace Platform {

/// Where a started routine stands, shared by all the routines that it runs as parts of itself.
struct RoutineCursor {
    std::coroutine_handle<> innermost;
    std::function<bool()> canResume;
};

/// A routine that has not begun. It runs once it is given to `Component::StartRoutine` or awaited.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineCursor* cursor = nullptr;
        std::coroutine_handle<> caller = std::noop_coroutine();
        std::exception_ptr error;

        struct ReturnToCaller : std::suspend_always {
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept {
                return self.promise().caller;
            }
        };

        Routine get_return_object() { return Routine(Frame::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        ReturnToCaller final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Frame = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : m_frame(std::exchange(other.m_frame, nullptr)) {}
    ~Routine() {
        if (m_frame) m_frame.destroy();
    }

    bool await_ready() const noexcept { return false; }
    Frame await_suspend(Frame caller) const noexcept {
        m_frame.promise().cursor = caller.promise().cursor;
        m_frame.promise().caller = caller;
        return m_frame;
    }
    void await_resume() const {
        if (m_frame.promise().error) std::rethrow_exception(m_frame.promise().error);
    }

private:
    friend class RoutineRunner;

    explicit Routine(Frame frame) : m_frame(frame) {}

    Frame m_frame;
};

/// What a routine waits for. It goes on in the first later frame in which the condition holds.
class [[nodiscard]] Wait {
public:
    /// An empty condition does not wait at all.
    explicit Wait(std::function<bool()> condition) : m_condition(std::move(condition)) {}

    bool await_ready() const noexcept { return !m_condition; }
    void await_suspend(Routine::Frame routine) {
        *routine.promise().cursor = {routine, std::move(m_condition)};
    }
    void await_resume() const noexcept {}

private:
    std::function<bool()> m_condition;
};

Wait NextFrame();
Wait WaitSeconds(float gameSeconds);
Wait WaitRealSeconds(float seconds);

/// Does not wait for an operation that is already done.
template <std::derived_from<Operation> T>
Wait operator co_await(const std::shared_ptr<T>& operation) {
    if (operation->IsDone()) return Wait(nullptr);
    return Wait([operation] { return operation->IsDone(); });
}

}  // namespace Platform
