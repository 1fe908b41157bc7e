// A value with a count of its users and the time at which the last of them let go. Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/engine/time.h"

namespace AssetRes {

class IRefCountObj {
public:
    virtual ~IRefCountObj() = default;

    virtual void AddRef() = 0;
    /// True when this released the value.
    virtual bool DecRef() = 0;
    virtual bool DecRefByCount(std::int32_t count) = 0;
    virtual void ForceDestroy() = 0;
    /// Below zero after more releases than references; the next reference then counts as the first.
    virtual std::int32_t RefCont() const = 0;
    /// Game time; -1 while in use or never released.
    virtual float LastReleaseTime() const = 0;
    virtual void SetLastReleaseTime(float time) = 0;
};

template <typename T>
class RefCountObj : public IRefCountObj {
public:
    explicit RefCountObj(T value = {}) : obj(std::move(value)) {}

    void AddRef() override {
        refCount = std::max(refCount, 0) + 1;
        SetLastReleaseTime(-1);
    }
    bool DecRef() override { return DecRefByCount(1); }
    bool DecRefByCount(std::int32_t count) override {
        refCount = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(std::int64_t{refCount} - count, INT32_MIN, INT32_MAX - 1));
        return refCount <= 0 && OnRefZero();
    }
    void ForceDestroy() override { OnDestroy(); }
    std::int32_t RefCont() const override { return refCount; }
    float LastReleaseTime() const override { return m_lastReleaseTime; }
    void SetLastReleaseTime(float time) override { m_lastReleaseTime = time; }

    T obj;
    /// Releases the value with its last reference, without waiting for `ForceDestroy`.
    bool releaseImmediately = false;

protected:
    virtual void OnDestroy() {}

private:
    bool OnRefZero() {
        SetLastReleaseTime(static_cast<float>(Platform::GetTime().GameTime()));
        if (releaseImmediately) OnDestroy();
        return releaseImmediately;
    }

    std::int32_t refCount = 0;
    float m_lastReleaseTime = -1;
};

}  // namespace AssetRes
