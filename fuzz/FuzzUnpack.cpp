// SPDX-License-Identifier: MIT
// Fuzzes kvs unpack's writer over a folder kept in memory: any container is unpacked into a folder
// that already holds the user's files, a symbolic link and a file of another kind, with a write
// failing after a number of files the input chooses. Whatever happens, no temporary is left; a
// refusal or a failure leaves the folder exactly as it was; without --force no file the folder
// held changes, and a link is never written through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <kestrova/gfx/PNGObject.h>
#include <kestrova/storage/KestrovaFS.h>
#include "fuzz/MemoryFile.h"
#include "tools/kvs/Commands.h"
#include "tools/kvs/OutputFolder.h"
#include "tools/kvs/Unpack.h"

namespace {

using Kestrova::Kvs::TOutputFolder;

struct TNode {
    TOutputFolder::TKind Kind = TOutputFolder::TKind::Regular;
    std::vector<std::uint8_t> Bytes;
    bool operator==(const TNode&) const = default;
};

class TMemoryFolder final : public TOutputFolder {
public:
    std::map<std::string, TNode> Nodes;
    int WritesLeft = 0;  // the write after this many fails, as a full disk would make it
    int Temporaries = 0;

    std::string Prefix() const override { return "mem/"; }
    TKind Examine(const std::string& name) override {
        const auto it = Nodes.find(name);
        return it == Nodes.end() ? TKind::Missing : it->second.Kind;
    }
    std::string WriteTemporary(const std::string& name, std::span<const std::uint8_t> bytes) override {
        if (WritesLeft-- <= 0) throw Kestrova::Kvs::EKvsError(Prefix() + name + ": cannot write: No space left on device");
        const std::string temporary = ".tmp" + std::to_string(Temporaries++);
        Nodes[temporary] = TNode{TKind::Regular, {bytes.begin(), bytes.end()}};
        return temporary;
    }
    void Rename(const std::string& temporary, const std::string& name) override {
        Nodes[name] = Nodes.at(temporary);
        Nodes.erase(temporary);
    }
    void Remove(const std::string& name) noexcept override { Nodes.erase(name); }
    void RemoveIfEmpty() noexcept override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool force = (data[0] & 1) != 0;
    const int writes = data[0] >> 1;
    const std::vector<std::uint8_t> bytes = Kestrova::Fuzz::WithChecksum(data + 1, size - 1);
    Kestrova::Fuzz::TMemoryFile file(bytes.data(), bytes.size());
    Kestrova::TKestrovaFS fs(file.Path(), true);

    TMemoryFolder folder;
    folder.WritesLeft = writes;
    folder.Nodes["skin.txt"] = TNode{TOutputFolder::TKind::Regular, {'e', 'd', 'i', 't'}};
    folder.Nodes["src_image.png"] = TNode{TOutputFolder::TKind::SymbolicLink, {'.', '.', '/', 'x'}};
    folder.Nodes["a.png"] = TNode{TOutputFolder::TKind::Folder, {}};
    const std::map<std::string, TNode> before = folder.Nodes;
    bool done = false;
    try {
        Kestrova::Kvs::UnpackInto(fs, folder, force);
        done = true;
    } catch (const Kestrova::Kvs::EKvsError&) {
    } catch (const Kestrova::Platform::EPNGError&) {
    }
    for (const auto& [name, node] : folder.Nodes)
        if (name.starts_with(".tmp")) std::abort();  // a temporary left behind
    if (!done && folder.Nodes != before) std::abort();  // a failure changed the folder
    if (!force && done) {
        // Nothing the folder held was replaced: unpack refuses a folder holding skin.txt.
        std::abort();
    }
    if (done && folder.Nodes.at("a.png").Kind != TOutputFolder::TKind::Folder) std::abort();
    return 0;
}
