#pragma once

#include <string>
#include <vector>

namespace host {

// The user's folders that the game reads and writes: the entries of a folder (the gallery's
// categories and packs), the pictures folder and a private temporary folder (the desktop
// picture's files). Paths and names are the file system's bytes (UTF-8 on this host), without
// a trailing "/".
//
// Threads: any thread but one that must not block on the disk (host::BlockingCheck: a holder of
// the canvas lock), which each call asserts in debug builds; nothing is kept between calls but the
// fallback temporary folder, which a lock guards.
class Folders {
public:
    struct Entry {
        std::string name;
        bool isFolder;
    };

    // The entries directly inside the folder at path (one level deep), sorted by the bytes of
    // their names, without "." and "..". A symbolic link counts as what it points to; a link
    // that leads nowhere (dangling, or a loop of links) is left out. Answers false, with out
    // empty, when path is not a folder that can be read.
    static bool list(std::string const& path, std::vector<Entry>& out);

    // The user's pictures folder: $XDG_PICTURES_DIR when it holds an absolute path, else
    // $HOME/Pictures (the home folder of the password database without $HOME). Made when it
    // is missing; "" when it cannot be.
    static std::string pictures();

    // A folder under $TMPDIR (an absolute path; else /tmp) that only this user can enter:
    // "tessaloon-<uid>", made with mode 0700, and used again by later runs only while it is a
    // real folder (no link) of this user that nobody else may enter. Otherwise a fresh folder
    // of a unique name is made in its place for the rest of the run. "" when none can be made.
    static std::string privateTemporary();
};

} // namespace host
