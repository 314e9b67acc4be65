// SPDX-License-Identifier: MIT
// TComPtr: owns one reference to a COM interface and releases it when it goes, so that every path
// out of a WIC call sequence (exceptions included) leaves no object behind.
#pragma once

namespace Kestrova::Platform {

template <class T>
class TComPtr {
public:
    TComPtr() = default;
    ~TComPtr() { Reset(); }
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    // The reference moves along; other is empty afterwards.
    TComPtr(TComPtr&& other) noexcept : FPointer(other.FPointer) { other.FPointer = nullptr; }
    TComPtr& operator=(TComPtr&& other) noexcept {
        if (this != &other) {
            Reset();
            FPointer = other.FPointer;
            other.FPointer = nullptr;
        }
        return *this;
    }

    T* Get() const { return FPointer; }
    T* operator->() const { return FPointer; }
    explicit operator bool() const { return FPointer != nullptr; }
    // The slot a creating call writes a new reference into; whatever was held is released first.
    T** Put() {
        Reset();
        return &FPointer;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    void Reset() {
        if (FPointer != nullptr) FPointer->Release();
        FPointer = nullptr;
    }

private:
    T* FPointer = nullptr;
};

}  // namespace Kestrova::Platform
