// kvs pack DIR -o FILE: builds a container from DIR/skin.txt and the PNG files it names.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <kestrova/platform/PNGObject.h>
#include <kestrova/storage/KestrovaFS.h>
#include "tools/kvs/Commands.h"
#include "tools/kvs/SkinSource.h"

namespace Kestrova::Kvs {

namespace {

std::string ReadText(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!in) throw EKvsError(path + ": cannot open: " + std::strerror(errno));
    std::string text;
    char block[4096];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, in.get())) > 0) text.append(block, n);
    if (std::ferror(in.get())) throw EKvsError(path + ": cannot read");
    return text;
}

// A temporary file beside the target, removed unless it was renamed into place.
class TTempFile {
public:
    explicit TTempFile(const std::string& target) {
        std::string pattern = target + ".XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) throw EKvsError(target + ": cannot create a temporary file: " + std::strerror(errno));
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        ::close(fd);
        FPath = pattern;
    }
    ~TTempFile() {
        if (!FPath.empty()) std::remove(FPath.c_str());
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    const std::string& Path() const { return FPath; }
    void RenameTo(const std::string& target) {
        if (std::rename(FPath.c_str(), target.c_str()) != 0) {
            throw EKvsError(target + ": cannot rename the packed file into place: " + std::strerror(errno));
        }
        FPath.clear();
    }

private:
    std::string FPath;
};

}  // namespace

int RunPack(TArgs args) {
    if (args.size() != 3 || args[1] != "-o") throw EUsageError("pack needs DIR -o FILE");
    const std::string dir = args[0];
    const std::string target = args[2];
    const std::string sourceName = (std::filesystem::path(dir) / "skin.txt").string();
    const std::vector<TSourceEntry> entries = ParseSkinSource(ReadText(sourceName), sourceName);

    TTempFile temp(target);
    {
        TKestrovaFS fs(temp.Path(), false);
        for (const TSourceEntry& e : entries) {
            const std::string where = sourceName + ":" + std::to_string(e.Line) + ": ";
            try {
                switch (e.Kind) {
                    case skImage: {
                        auto image = std::make_unique<Platform::TPNGObject>();
                        const std::string png = (std::filesystem::path(dir) / e.File).string();
                        try {
                            image->LoadFromFile(png);
                        } catch (const std::exception& err) {
                            throw EKvsError(png + ": " + err.what());
                        }
                        fs.AddImage(e.Name, std::move(image));
                        break;
                    }
                    case skValue: fs.AddInteger(e.Name, static_cast<std::int32_t>(e.Value)); break;
                    case skText: fs.AddString(e.Name, e.Text); break;
                    case skFont:
                        fs.AddFont(e.Name, e.Text, e.Size, e.Value, FlagsToFontStyle(e.Style));
                        break;
                }
            } catch (const std::exception& err) {
                throw EKvsError(where + err.what());
            }
        }
        fs.Commit();
    }
    temp.RenameTo(target);
    return 0;
}

}  // namespace Kestrova::Kvs
