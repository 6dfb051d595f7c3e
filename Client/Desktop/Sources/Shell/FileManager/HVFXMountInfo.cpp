/*
 * Turns the text of the mount table into a list of volumes. volumes() cuts the table into lines,
 * finds the fields, undoes their escapes and keeps the mounts that isWanted() accepts. Labels come
 * from a separate map keyed by device path, which labelsInFolder() can build from a folder of
 * links. The two escape readers treat bad input differently: unescape() refuses the field, while
 * unescapeLabel() keeps the characters as they are.
 */
#include "Client/Desktop/Sources/Shell/FileManager/HVFXMountInfo.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>

#include <memory>
#include <set>
#include <sstream>

namespace {

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// White space is enough to split at, because the table writes a space inside a path as \040.
std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (in >> field) fields.push_back(field);
    return fields;
}

// Compares whole options, so "rw,errors=remount-ro" does not count as "ro".
bool hasOption(const std::string& options, const char* wanted)
{
    std::istringstream in(options);
    std::string option;
    while (std::getline(in, option, ','))
        if (option == wanted) return true;
    return false;
}

bool isWanted(const std::string& type, const std::string& source)
{
    static const std::set<std::string> network = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "afs", "ncpfs", "9p"};
    // Network mounts go by type, since a source such as "host:/export" does not begin with /dev/.
    if (network.count(type)) return true;
    // rfind at position 0 is a prefix test: "fuse.sshfs" passes, "fusectl" does not.
    if (type == "fuseblk" || type.rfind("fuse.", 0) == 0) return true;
    return source.rfind("/dev/", 0) == 0;
}

// "\xHH" escapes of udev's link names.
std::string unescapeLabel(const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hexValue(name[i + 2]) >= 0 &&
            hexValue(name[i + 3]) >= 0) {
            // "USB\x20STICK" gives 2 * 16 + 0 = 32, a space; the loop then steps over the other
            // three characters.
            out += static_cast<char>(hexValue(name[i + 2]) * 16 + hexValue(name[i + 3]));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

} // namespace

bool HVFXMountInfo::unescape(const std::string& field, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            *out += field[i];
            continue;
        }
        if (i + 3 >= field.size() || !isOctal(field[i + 1]) || !isOctal(field[i + 2]) || !isOctal(field[i + 3]))
            return false;
        // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space.
        int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
        // Three octal digits reach 511, more than a byte holds, and a zero byte would cut the path
        // short as a C string.
        if (value == 0 || value > 255) return false;
        *out += static_cast<char>(value);
        i += 3;
    }
    return true;
}

std::vector<HVFXMountedVolume> HVFXMountInfo::volumes(const std::string& table,
                                                      const std::map<std::string, std::string>& labels)
{
    std::vector<HVFXMountedVolume> found;
    size_t start = 0;
    while (start < table.size()) {
        size_t end = table.find('\n', start);
        if (end == std::string::npos) end = table.size();
        size_t length = end - start;
        // An overlong line becomes an empty one, which has no fields and is dropped by the
        // separator check below.
        std::string line = length <= kMaximumLineLength ? table.substr(start, length) : std::string();
        start = end + 1;
        std::vector<std::string> fields = splitFields(line);
        // id, parent, device, root, mount point, options, optional fields..., "-", type, source.
        size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-") ++separator;
        // Type and source must follow the "-". In "36 35 8:1 / /mnt rw master:1 - ext4 /dev/sda1
        // rw" the separator is field 7, the type 8 and the source 9; without optional fields it is
        // field 6.
        if (separator + 2 >= fields.size()) continue;
        HVFXMountedVolume volume;
        if (!unescape(fields[4], &volume.mountPoint) || !unescape(fields[separator + 2], &volume.source) ||
            !unescape(fields[separator + 1], &volume.type))
            continue;
        if (volume.mountPoint.empty() || volume.mountPoint[0] != '/') continue;
        if (!isWanted(volume.type, volume.source)) continue;
        volume.isReadOnly = hasOption(fields[5], "ro");
        // The source has been unescaped by now, so it can match the plain device paths of the map.
        auto label = labels.find(volume.source);
        if (label != labels.end()) volume.label = label->second;
        found.push_back(volume);
    }
    return found;
}

std::map<std::string, std::string> HVFXMountInfo::labelsInFolder(const std::string& folder)
{
    std::map<std::string, std::string> labels;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    // A folder that cannot be opened means no labels, not an error.
    if (!dir) return labels;
    while (dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        char resolved[PATH_MAX];
        // Follows the link to the device, so the key has the form the table uses, such as
        // /dev/sda1. A link that leads nowhere is skipped.
        if (!realpath((folder + "/" + name).c_str(), resolved)) continue;
        labels[resolved] = unescapeLabel(name);
    }
    return labels;
}
