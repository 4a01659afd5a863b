/*
 * Splits, joins and tests file-system paths held in CString, and creates chains of directories
 * with mkdir.
 */
#include "platform/Path.h"

#include <sys/stat.h>

#include <cerrno>

namespace platform {

PathParts SplitPath(const CString& path) {
    PathParts parts;
    // For "/a/b.txt", slash is 2, directory "/a/", fileName "b.txt", title "b" and extension
    // ".txt" with its dot; with no separator slash is -1, so directory is empty and fileName is
    // the whole path.
    const int slash = path.ReverseFind(kPathSeparator);
    parts.directory = path.Left(slash + 1);
    parts.fileName = path.Mid(slash + 1);
    const int dot = parts.fileName.ReverseFind('.');
    if (dot < 0) {
        parts.title = parts.fileName;
    } else {
        parts.title = parts.fileName.Left(dot);
        parts.extension = parts.fileName.Mid(dot);
    }
    return parts;
}

CString PathWithSeparator(const CString& directory) {
    if (directory.IsEmpty() || directory[directory.GetLength() - 1] == kPathSeparator)
        return directory;
    return directory + kPathSeparator;
}

CString PathJoin(const CString& directory, const CString& name) {
    CString n = name;
    // Leading separators are stripped from name so the join never doubles them.
    n.TrimLeft(kPathSeparator);
    return PathWithSeparator(directory) + n;
}

CString PathReplaceExtension(const CString& path, const CString& ext) {
    const PathParts p = SplitPath(path);
    // ext must carry its own dot, as an extension from SplitPath does.
    return p.directory + p.title + ext;
}

bool PathExists(const CString& path) {
    struct stat st;
    return ::stat(path, &st) == 0;
}

bool PathIsDirectory(const CString& path) {
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

CString PathWithoutTrailingSeparator(CString path) {
    // Stops at one character so a root path made only of a separator is kept.
    while (path.GetLength() > 1 && path[path.GetLength() - 1] == kPathSeparator)
        path.Delete(path.GetLength() - 1);
    return path;
}

bool MakeDirectories(const CString& dir) {
    CString partial;
    int pos = 0;
    if (dir.Left(1) == "/") partial = "/";
    // Each component is appended to partial and created in turn, accepting EEXIST; the final check
    // confirms the whole path is a directory, since an existing file also gives EEXIST.
    for (CString part = dir.Tokenize("/", pos); pos >= 0; part = dir.Tokenize("/", pos)) {
        partial = PathJoin(partial, part);
        if (::mkdir(partial, 0755) != 0 && errno != EEXIST) return false;
    }
    return PathIsDirectory(dir);
}

}  // namespace platform
