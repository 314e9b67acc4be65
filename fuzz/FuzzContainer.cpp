// Fuzzes the skin container reader and the skin library: any bytes loaded as a skin must neither
// crash nor read outside the file; decoding errors and metric errors are the only exceptions.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <kestrova/platform/PNGObject.h>
#include <kestrova/storage/CRC.h>
#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/MetricExpression.h>

namespace {

// The input as a file without touching the disk: a memory file reached through /proc.
class TMemoryFile {
public:
    TMemoryFile(const std::uint8_t* data, std::size_t size) : FFd(::memfd_create("skin", MFD_CLOEXEC)) {
        std::size_t done = 0;
        while (FFd >= 0 && done < size) {
            const ssize_t n = ::write(FFd, data + done, size - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    ~TMemoryFile() {
        if (FFd >= 0) ::close(FFd);
    }
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;
    std::string Path() const { return "/proc/self/fd/" + std::to_string(FFd); }

private:
    int FFd;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Mutations past the header almost always break the checksum, which would keep the directory
    // reader out of reach; so when the input's last byte is odd, the checksum is made to match.
    std::vector<std::uint8_t> bytes(data, data + size);
    if (size >= 34 && (data[size - 1] & 1) != 0) {
        const std::uint32_t directory = static_cast<std::uint32_t>(bytes[18]) | (static_cast<std::uint32_t>(bytes[19]) << 8) |
                                        (static_cast<std::uint32_t>(bytes[20]) << 16) |
                                        (static_cast<std::uint32_t>(bytes[21]) << 24);
        std::uint32_t r = 0;
        if (directory < size) Kestrova::CrcUpdate(r, bytes.data() + directory, size - directory);
        for (int i = 0; i < 4; ++i) bytes[30 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(r >> (8 * i));
    }
    TMemoryFile file(bytes.data(), bytes.size());
    Kestrova::TKestrovaLib lib(nullptr);
    try {
        lib.LoadFromFile(file.Path());
    } catch (const Kestrova::Platform::EPNGError&) {
        // An image that does not decode is reported to the caller; the items before it remain.
    }
    Kestrova::TKestrovaLibItems& items = *lib.Items();
    for (int i = 0; i < items.Count(); ++i) {
        Kestrova::TKestrovaLibItem* item = items.GetItem(i);
        try {
            (void)item->GetRect();
        } catch (const Kestrova::EZeroDivide&) {
        } catch (const Kestrova::EOverflow&) {
        }
        (void)items.Find(item->Name());
    }
    return 0;
}
