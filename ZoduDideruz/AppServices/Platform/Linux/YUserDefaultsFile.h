#pragma once
// The user defaults of this platform: one process-wide dictionary of settings kept in one binary
// property-list file, $XDG_CONFIG_HOME/Halvane/settings.plist (~/.config without the variable).
// Both settings stores sit on the shared instance. Safe from any thread: every call takes the
// object's own lock.
//
// Values are kept as immutable deep copies; a value without a property-list form (null, a set,
// a dictionary with a key that is no string, any other class, nesting deeper than the
// property-list limit) is refused. The file is read once, when the object is made. A file that
// is no binary property list, or whose root is no dictionary of such values, is moved aside under
// a new name ("settings.plist.broken", then ".broken-2", ...) and the settings start empty with a
// warning; the kept copy is never written again. When a damaged file cannot be moved aside it is
// never replaced either.
//
// synchronize writes pending changes by replacing the file (temporary file in the same folder,
// then a rename), private (0600); a symbolic link at the path is followed. Pending changes are
// also written when the object is released.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <mutex>

class YDictionary;
class YFileManager;
class YMutableDictionary;

class YUserDefaultsFile : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Reads the file at the path (none there: empty settings).
    explicit YUserDefaultsFile(const YString* path);
    ~YUserDefaultsFile() override;
    void* cast(YClassName name) const override;

    static void registerClass();
    // The class factory's shared instance, over defaultPath().
    static YSmartPtr<YUserDefaultsFile> standardDefaults();
    static YSmartPtr<YString> defaultPath();

    // The stored copy (immutable), or null.
    YSmartPtr<YObject> objectForKey(const YString* key) const;
    // False, storing nothing, for a null key or a value without a property-list form.
    bool setObjectForKey(const YObject* value, const YString* key);
    void removeObjectForKey(const YString* key);
    // A snapshot of every key and value.
    YSmartPtr<YDictionary> dictionaryRepresentation() const;

    // 0 when nothing was pending or the file was replaced; the negative code of the failing step
    // otherwise (the old file then stays whole and the changes stay pending). Failures, and the
    // success that ends them, are posted as YAppSettings' notifications say.
    YResult synchronize();

    YSmartPtr<YString> path() const { return path_; }
    // Where a damaged file was moved at start, or null.
    YSmartPtr<YString> keptCopyPath() const;

    // An immutable deep copy of a property-list tree, or null when it has no property-list form.
    static YSmartPtr<YObject> propertyListCopy(const YObject* value);

private:
    static YObject* create();
    static YSmartPtr<YObject> copyAtDepth(const YObject* value, int32_t depth);
    void load();
    // Moves the damaged file out of the way; false when it could not be moved.
    bool keepDamagedFile(const char* reason);
    YResult writeFile(YFileManager* manager);
    void post(const char* name, YResult result) const;

    mutable std::recursive_mutex mutex_;
    YSmartPtr<YString> path_;
    YSmartPtr<YMutableDictionary> values_;
    YSmartPtr<YString> keptCopyPath_;
    bool dirty_ = false;
    // The last write failed: its success is posted.
    bool failing_ = false;
    // Released: nobody is left to tell.
    bool quiet_ = false;
    // A damaged file that could not be moved aside: replacing it would lose it.
    bool writeBlocked_ = false;
};
