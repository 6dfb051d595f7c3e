/*
 * Answers two independent GIO queries, copying the results into C++ strings before the GIO objects
 * that own them are released. A failed lookup gives an empty string or list, not an error.
 */
#include "ZoduDideruz/FileIcons/Platform/Linux/YContentTypeLinux.h"

#include <gio/gio.h>

std::string YContentTypeLinux::contentTypeOfPath(const char* path)
{
    if (!path || !*path) return "";
    GFile* file = g_file_new_for_path(path);
    GFileInfo* info =
        g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    std::string type;
    if (info) {
        if (const char* found = g_file_info_get_content_type(info)) type = found;
        g_object_unref(info);
    }
    g_object_unref(file);
    return type;
}

std::vector<std::string> YContentTypeLinux::iconNamesForContentType(const std::string& contentType)
{
    std::vector<std::string> names;
    GIcon* icon = g_content_type_get_icon(contentType.c_str());
    // Other kinds of icon carry no theme names, so they give an empty list.
    if (icon && G_IS_THEMED_ICON(icon)) {
        for (const char* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon)); name && *name; ++name)
            names.emplace_back(*name);
    }
    if (icon) g_object_unref(icon);
    return names;
}
