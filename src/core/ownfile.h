#pragma once

#include <QString>

// RIVO writes its files (the settings, the password key, the transfer page,
// the log) only into folders of the user's own and never through a symbolic
// link: a link left in their place would carry the trace, the passwords or
// the settings into someone else's file, or let someone else's file stand in
// for RIVO's own. Each function gives the reason for a refusal as a sentence
// that names the path, empty when all is well.

// Makes the folder when it is missing, with its missing parents. It must be
// a folder, no symbolic link, and the user's own.
QString ownFolderProblem(const QString& folder);

// The file's folder as ownFolderProblem sees it, and the file itself, when
// it exists: no symbolic link, a plain file and the user's own. For a file
// that is written elsewhere and renamed into its place.
QString ownFileProblem(const QString& path);

// Opens the file for writing (flags such as O_APPEND | O_CREAT go with
// O_WRONLY; a new file is made 0600) after checking its folder, without
// following a symbolic link, and keeps it only when it is a plain file of the
// user's own. The descriptor, or -1 with the reason in problem.
int openOwnFile(const QString& path, int flags, QString& problem);
