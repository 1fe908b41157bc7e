// The record through which a routine and its starter share inputs, results and progress. Main thread only.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/routine.h"

class YieldArg {
public:
    YieldArg() = default;
    explicit YieldArg(std::vector<std::any> arguments) : args(std::move(arguments)) {}

    /// The first input; empty when there is none.
    std::any arg() const { return First(args); }
    void setArg(std::any value) { SetFirst(args, std::move(value)); }

    /// The first input as a `std::string`. Throws `std::bad_any_cast` when it is something else.
    std::optional<std::string> fn() const { return Cast<std::string>(arg()); }
    void setFn(std::string value) { setArg(std::move(value)); }

    /// The first result; empty when there is none.
    std::any result() const { return First(results); }
    void setResult(std::any value) { SetFirst(results, std::move(value)); }

    /// Throws `std::bad_any_cast` when there is a result that is not a `T`.
    template <typename T>
    std::optional<T> resultTo() const {
        return Cast<T>(result());
    }

    /// From 0 to 1.
    float normalizedProgress() const {
        const float share = progress / maxProgress;
        if (share > 1) return 1;
        return share > 0 ? share : 0;  // 0 also for 0 of 0
    }

    std::vector<std::any> args;
    std::vector<std::any> results;
    float progress = 0;
    float maxProgress = 1;
    /// Not every routine sets it.
    bool isDone = false;

private:
    static std::any First(const std::vector<std::any>& values) {
        return values.empty() ? std::any() : values[0];
    }

    static void SetFirst(std::vector<std::any>& values, std::any value) {
        if (values.empty()) values.resize(1);
        values[0] = std::move(value);
    }

    template <typename T>
    static std::optional<T> Cast(std::any value) {
        if (!value.has_value()) return std::nullopt;
        return std::any_cast<T>(std::move(value));
    }
};

using YieldFunc = std::function<Platform::Routine(std::shared_ptr<YieldArg>)>;
