// SPDX-License-Identifier: MIT
// TMsaaAccessible: one node of the accessibility tree as an MSAA IAccessible (dual, so IDispatch
// too), written as plain COM. It holds its node weakly: the bridge clears the node when it is
// destroyed, and both node and bridge when the bridge goes; from then on every call answers
// CO_E_OBJNOTCONNECTED while the client still holds a reference.
//
// A child id names the object itself (CHILDID_SELF), its n-th child (n > 0, counted from 1), or any
// node below it by its id negated (the ids the bridge's events carry); a call about a child is
// answered from that child's node. The object lives on the application's thread (a single-threaded
// apartment): calls from other processes arrive through the window system's message pump.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <cstdint>

namespace Kestrova::Platform {

// IAccessible's interface id and the id of its type library. oleacc.dll exports both as data, which
// MinGW's import library, without a dllimport declaration, links to its code thunks: so they are
// spelled out here.
inline constexpr IID AccessibleIid = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
inline constexpr GUID AccessibilityLibraryId = {0x1ea4dbf0, 0x3c3b, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

class TAccessibleNode;
class TMsaaBridge;

// COM interfaces have no virtual destructor: the object is deleted only as itself, by Release.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif
class TMsaaAccessible final : public IAccessible {
public:
    // One reference, the caller's.
    TMsaaAccessible(TMsaaBridge& bridge, TAccessibleNode& node) : FBridge(&bridge), FNode(&node) {}
    TMsaaAccessible(const TMsaaAccessible&) = delete;
    TMsaaAccessible& operator=(const TMsaaAccessible&) = delete;

    // The node is being destroyed: the object answers for nothing from now on.
    void DetachNode() { FNode = nullptr; }
    // The bridge is going: neither the node nor the bridge may be reached any more.
    void Disconnect() {
        FNode = nullptr;
        FBridge = nullptr;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argumentError) override;

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

private:
    // Deleted by its last Release only.
    ~TMsaaAccessible() = default;
    // The node a child id names; S_OK, CO_E_OBJNOTCONNECTED for a stale object, E_INVALIDARG for an
    // id that names no node below this one.
    HRESULT Resolve(const VARIANT& child, TAccessibleNode*& node) const;
    // Resolves child and answers with call(node), never throwing: Resolve's error for a child that
    // names no node, and the COM error of what the tree throws.
    template <class F>
    HRESULT OnNode(const VARIANT& child, F&& call) const noexcept;
    // Puts node into result: CHILDID_SELF for this object's own node, else the node's object.
    HRESULT Reference(TAccessibleNode* node, VARIANT* result) const;

    ULONG FReferences = 1;
    TMsaaBridge* FBridge;
    TAccessibleNode* FNode;
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

}  // namespace Kestrova::Platform
