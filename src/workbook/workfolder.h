// Where zip workbooks are extracted and packed again, and the folder and path helpers that
// reading, writing and packing share. Every user has a folder of their own below the
// temporary folder, "<temp>/tovarel-<uid>/", which holds one work folder per running
// editor, "<pid in lower-case hex>/", and in it one folder per opened workbook, "<n>/".
#pragma once

#include <QString>

// The temporary folder with a trailing "/": TMPDIR when it names an existing, writable
// folder by an absolute path (not the root folder), otherwise "/tmp/".
QString GetTemporaryFolder();

// "<temp>/tovarel-<uid>/": the user's own folder, which holds the work folders, the backup
// copies and, without a runtime folder, the editors' sockets.
QString GetUserTempFolder();

// This process's work folder with a trailing "/". It is not created here.
QString GetWorkFolder();

// A folder in the work folder that no other workbook of this process has been given, with a
// trailing "/" (not created here).
QString NewExtractFolder();

// Makes sure path is a real folder of this user with mode 0700, creating it when missing; a
// symbolic link, a non-folder or another user's folder is refused (strError says why).
bool PrepareOwnedFolder(const QString &path, QString &strError);
// Whether path is a real folder of this user, as PrepareOwnedFolder requires, without
// creating or changing anything; false with strError (also when it does not exist).
bool CheckOwnedFolder(const QString &path, QString &strError);
// The per-user folder, as PrepareOwnedFolder checks it.
bool PrepareUserTempFolder(QString &strError);
// The per-user folder and the work folder in it.
bool PrepareWorkFolder(QString &strError);
// A workbook's extraction folder (as NewExtractFolder gave it), and the folders that hold it.
bool PrepareExtractFolder(const QString &folder, QString &strError);

// folder joined with relative ("." and ".." steps resolved); relative when it is already
// absolute. Empty when the result would be longer than a path can be.
QString CombinePath(const QString &folder, const QString &relative);

// The local path of a "file:" URL; empty for any other URL; other texts unchanged.
QString UrlToPath(const QString &text);

// The path up to its file name, with the trailing "/" ("" when there is no folder part).
QString GetFolderPart(const QString &path);
// The file name without its extension.
QString GetTitlePart(const QString &path);

// Creates path and its missing parents, each with nMode (less the umask); folders that
// exist are left as they are. System error numbers (errno), 0 on success.
int CreateFolderTree(const QString &path, int nMode = 0777);
// Deletes the folder's content, and the folder itself with bRemoveSelf; 0 when the path does
// not exist. The walk goes through folder handles, never by path, and never follows a
// symbolic link: a link (or one swapped in for a subfolder during the walk) is removed as
// the link it is, and nothing outside the folder is ever touched.
int DeleteFolderTree(const QString &path, bool bRemoveSelf);

// Whether path lies in folder (folder given with its trailing "/").
bool PathStartsWithFolder(const QString &path, const QString &folder);

// Deletes the work folders of editors that no longer run (left behind by a crash or a
// kill). Returns how many were removed.
int RemoveStaleWorkFolders();
