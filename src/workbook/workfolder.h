// The per-process folder into which zip workbooks are extracted and from which they are
// packed again: "<temp>/tovarel/<pid in lower-case hex>/", and the folder and path helpers
// that reading, writing and packing share.
#pragma once

#include <QString>

// The work folder's path with a trailing "/". It is not created here.
QString GetWorkFolder();

// "<temp>/tovarel/": the per-user folder that holds the work folders and backup copies.
QString GetUserTempFolder();

// Creates the per-user folder and the work folder when missing, both with mode 0700, and
// refuses either when it is a symbolic link, not a folder or owned by another user (the
// reason is put into strError). With bEmpty an existing work folder is emptied.
bool PrepareWorkFolder(bool bEmpty, QString &strError);
// Makes sure path is a real folder of this user with mode 0700, creating it when missing; a
// symbolic link, a non-folder or another user's folder is refused (strError says why).
bool PrepareOwnedFolder(const QString &path, QString &strError);
// The per-user folder alone, as PrepareWorkFolder checks it.
bool PrepareUserTempFolder(QString &strError);

// "index.html" in the work folder; empty when the result would leave the work folder.
QString GetIndexPath();

// folder joined with relative ("." and ".." steps resolved); relative when it is already
// absolute. Empty when the result would be longer than a path can be.
QString CombinePath(const QString &folder, const QString &relative);

// The local path of a "file:" URL; empty for any other URL; other texts unchanged.
QString UrlToPath(const QString &text);

// The path up to its file name, with the trailing "/" ("" when there is no folder part).
QString GetFolderPart(const QString &path);
// The file name without its extension.
QString GetTitlePart(const QString &path);

// System error numbers (errno), 0 on success.
int CreateFolderTree(const QString &path);
// Deletes the folder's content (symbolic links are removed, never followed), and the folder
// itself with bRemoveSelf. 0 when the path does not exist.
int DeleteFolderTree(const QString &path, bool bRemoveSelf);

// Whether path lies in folder (folder given with its trailing "/").
bool PathStartsWithFolder(const QString &path, const QString &folder);

// Deletes the work folders of editors that no longer run (left behind by a crash or a
// kill). Returns how many were removed.
int RemoveStaleWorkFolders();
