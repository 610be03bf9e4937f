// The settings file beside the executable. Paths go through the wide
// functions, so a folder name outside the ANSI code page and paths of any
// length work; the file's bytes are handed over untouched.
#include "runtime/sys.h"

#include <string>
#include <wchar.h>
#include <wctype.h>

#include "runtime/win32/rt.h"

#include <objbase.h>

// No hand-edited settings file is anywhere near this; past it the rest of a
// file is not read, so a huge or endless file can't exhaust memory.
static const DWORD SettingsReadLimit = 64u << 20;

// The folder is everything up to the last "\" or "/"; a quote at the very
// start is not part of it.
static std::wstring SettingsFolder() {
    std::wstring path = RtModulePathW();
    size_t cut = path.find_last_of(L"\\/");
    std::wstring dir = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
    if (!dir.empty() && dir[0] == L'"')
        dir.erase(0, 1);
    return dir;
}

// Past MAX_PATH the plain form of a path is refused by the system unless
// long paths are switched on; the "\\?\" form is not, but takes the path
// as it is, so it must be full and use back-slashes only.
static std::wstring LongForm(const std::wstring& path) {
    if (path.size() < MAX_PATH - 12 || path.compare(0, 4, L"\\\\?\\") == 0)
        return path;
    std::wstring p;
    if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/'))
        p = L"\\\\?\\" + path;
    else if (path.compare(0, 2, L"\\\\") == 0)
        p = L"\\\\?\\UNC\\" + path.substr(2);
    else
        return path;
    for (auto& c : p)
        if (c == L'/')
            c = L'\\';
    return p;
}

// Straight into the caller's string, sized once from the file's length, so
// that nothing of the reading outlives it: no buffer of ours, no doubling.
//
// A file that is there but can't be read is told apart from a missing one:
// read as empty, it would give every default, and the next save would write
// them over the user's settings. Windows turns away a read of a range that
// another handle has locked (ReadFile fails with ERROR_LOCK_VIOLATION;
// "LockFileEx", Microsoft's documentation); a shared lock of our own on the
// whole length asks the same question before reading, and Wine, which reads
// through such locks, answers it as Windows does.
int32_t SysReadSettingsFile(std::string* text) {
    text->clear();
    std::wstring path = LongForm(SettingsFolder() + L"Nopi.ini");
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return ReadMissing;   // a folder is no settings file
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (f == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? ReadMissing : ReadHeld;
    }
    LARGE_INTEGER length = {};
    GetFileSizeEx(f, &length);
    OVERLAPPED whole = {};
    bool locked = false;
    if (length.QuadPart > 0) {
        locked = LockFileEx(f, LOCKFILE_FAIL_IMMEDIATELY, 0, length.LowPart, (DWORD)length.HighPart, &whole) != 0;
        // A file system that keeps no locks can't be locked against us either.
        if (!locked && GetLastError() == ERROR_LOCK_VIOLATION) {
            CloseHandle(f);
            return ReadHeld;
        }
    }
    size_t want = length.QuadPart <= 0 ? 0
                  : length.QuadPart >= (LONGLONG)SettingsReadLimit ? (size_t)SettingsReadLimit
                                                                   : (size_t)length.QuadPart;
    // A file that grows while it is read is read on in steps, to the limit.
    size_t have = 0;
    bool failed = false;
    for (;;) {
        if (have == want) {
            if (want >= SettingsReadLimit)
                break;
            want = want + 65536 < SettingsReadLimit ? want + 65536 : SettingsReadLimit;
        }
        text->resize(want);
        DWORD got = 0;
        if (!ReadFile(f, &(*text)[have], (DWORD)(want - have), &got, 0)) {
            failed = true;
            break;
        }
        if (got == 0)
            break;
        have += got;
    }
    if (locked)
        UnlockFileEx(f, 0, length.LowPart, (DWORD)length.HighPart, &whole);
    CloseHandle(f);
    if (failed) {
        // Part of a file is not the file.
        text->clear();
        text->shrink_to_fit();
        return ReadHeld;
    }
    text->resize(have);
    text->shrink_to_fit();
    return ReadDone;
}

static bool WriteAll(HANDLE f, const char* data, size_t size) {
    while (size > 0) {
        DWORD n = size > 0x10000000u ? 0x10000000u : (DWORD)size;
        DWORD put = 0;
        if (!WriteFile(f, data, n, &put, 0) || put == 0)
            return false;
        data += put;
        size -= put;
    }
    return true;
}

static std::wstring SettingsPath() { return LongForm(SettingsFolder() + L"Nopi.ini"); }
// The new text's file has a name of this run's own: "Nopi.ini.", sixteen
// hex digits drawn once, ".new". Two instances on two machines that share
// the folder (where share modes don't reach across) then never write,
// truncate or rename each other's: with one name for all, one took the
// other's just-made, still empty file for its own and put it in place of
// Nopi.ini, which read as empty for a moment.
static const wchar_t TempStart[] = L"Nopi.ini.", TempEnd[] = L".new";
enum { TempDigits = 16 };

static const std::wstring& OwnTempName() {
    static std::wstring name;
    if (name.empty()) {
        // A GUID is drawn to be unique across machines; folded to 64 bits.
        GUID g = {};
        uint64_t bits = 14695981039346656037ull;
        if (CoCreateGuid(&g) == S_OK) {
            for (size_t i = 0; i < sizeof g; i++)
                bits = (bits ^ ((const unsigned char*)&g)[i]) * 1099511628211ull;
        } else {
            bits ^= GetTickCount64() * 0x9E3779B97F4A7C15ull ^ GetCurrentProcessId();
        }
        name = TempStart;
        for (int32_t i = TempDigits - 1; i >= 0; i--)
            name += L"0123456789abcdef"[(bits >> (4 * i)) & 15];
        name += TempEnd;
    }
    return name;
}

static std::wstring TempPath() { return LongForm(SettingsFolder() + OwnTempName()); }

// A new file of ours by its name: of any run, or "Nopi.ini.new", which all
// runs used before. Its text decides whether it really is ours.
static bool IsTempName(const std::wstring& name) {
    if (_wcsicmp(name.c_str(), L"Nopi.ini.new") == 0)
        return true;
    size_t start = wcslen(TempStart), end = wcslen(TempEnd);
    if (name.size() != start + TempDigits + end || _wcsnicmp(name.c_str(), TempStart, start) != 0 ||
        _wcsicmp(name.c_str() + start + TempDigits, TempEnd) != 0)
        return false;
    for (size_t i = start; i < start + TempDigits; i++)
        if (!iswxdigit(name[i]))
            return false;
    return true;
}

// What another program's hold on a file gives when we open it.
static bool HeldOpen(DWORD e) { return e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION; }

// A Nopi.ini that is read-only is the user's own say that it is not to
// change; a folder of that name is no settings file.
static bool Untouchable(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0;
}

// Far more than the seven lines our writer makes.
static const size_t OursAtMost = 512;

// What our writer makes, or the piece of it from its start that a save cut
// off by a kill leaves: at most seven lines of a name, " = ", an optional
// "-" and digits, each ended by CR LF. Anything else in a file of the
// temporary file's name is someone else's and is left alone.
static bool LooksLikeOurs(const std::string& t) {
    if (t.size() > OursAtMost)
        return false;
    size_t i = 0, n = t.size();
    auto letter = [&] { return (t[i] >= 'A' && t[i] <= 'Z') || (t[i] >= 'a' && t[i] <= 'z'); };
    auto digit = [&] { return t[i] >= '0' && t[i] <= '9'; };
    for (int32_t line = 0; i < n; line++) {
        if (line == 7)
            return false;
        size_t from = i;
        while (i < n && letter())
            i++;
        if (i < n && i == from)
            return false;
        for (char c : {' ', '=', ' '})
            if (i < n && t[i++] != c)
                return false;
        if (i < n && t[i] == '-')
            i++;
        from = i;
        while (i < n && digit())
            i++;
        if (i < n && i == from)
            return false;
        for (char c : {'\r', '\n'})
            if (i < n && t[i++] != c)
                return false;
    }
    return true;
}

// The temporary file as it is now: missing (0), ours with its text (1), held
// open by another program so that it can't be read (2), or someone else's (3).
enum TempState { TempMissing, TempOurs, TempHeld, TempForeign };
static int32_t LookAtTemp(const std::wstring& temp, std::string* text) {
    DWORD attributes = GetFileAttributesW(temp.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? TempMissing : TempHeld;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return TempForeign;
    HANDLE f = CreateFileW(temp.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (f == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        // Gone since, or on its way out (Windows refuses to open a file that
        // is to be deleted once its last holder lets go).
        return e == ERROR_FILE_NOT_FOUND ? TempMissing : TempHeld;
    }
    text->assign(OursAtMost + 1, '\0');
    DWORD got = 0, have = 0;
    while (have < OursAtMost + 1 && ReadFile(f, &(*text)[have], (DWORD)(OursAtMost + 1 - have), &got, 0) && got > 0)
        have += got;
    CloseHandle(f);
    text->resize(have);
    return LooksLikeOurs(*text) ? TempOurs : TempForeign;
}

// The new text goes to a file of its own in the same folder (OwnTempName),
// is flushed to the disk, and only then takes the place of Nopi.ini in one
// rename. So at every moment Nopi.ini is either the old file or the new one,
// whole: a kill, a full disk or a failed write leaves the old one. The new
// file is made with the old one's attributes, which the rename keeps.
//
// Nopi.ini can't be replaced while another program has it open, even only
// to read it, nor can our file be renamed while a scanner looks at it; then
// our file stays, so that the next try (the caller's, later, never a wait
// here) is the rename alone, and a scanner that looks once at each new file
// is not given a new one to look at every time.
int32_t SysReplaceSettingsFile(const char* data, size_t size) {
    std::wstring path = SettingsPath(), temp = TempPath();
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (Untouchable(attributes))
        return FileRefused;
    DWORD keep = attributes == INVALID_FILE_ATTRIBUTES
                     ? 0
                     : attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    std::string there;
    int32_t state = LookAtTemp(temp, &there);
    if (state == TempHeld)
        return FileHeld;
    if (state == TempForeign)
        return FileRefused;   // not ours to overwrite: the caller writes in place
    if (state == TempMissing || there != std::string(data, size)) {
        HANDLE f = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, 0, CREATE_ALWAYS,
                               keep != 0 ? keep : FILE_ATTRIBUTE_NORMAL, 0);
        if (f == INVALID_HANDLE_VALUE)
            return HeldOpen(GetLastError()) ? FileHeld : FileRefused;
        bool written = WriteAll(f, data, size);
        written = FlushFileBuffers(f) && written;
        written = CloseHandle(f) && written;
        if (!written) {
            DeleteFileW(temp.c_str());
            return FileRefused;
        }
    }
    if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return FileDone;
    DWORD e = GetLastError();
    if (HeldOpen(e) || e == ERROR_ACCESS_DENIED)
        return FileHeld;
    DeleteFileW(temp.c_str());
    return FileRefused;
}

// Blank lines that pad the new text to the old length, so that a kill
// between the write and the cut leaves the new text followed by line ends
// only. A far longer old file (made by hand) is not padded: what stands
// after the seven new lines until the cut can change no value even then, as
// the first of two equal keys wins.
static const size_t PadAtMost = 65536;

// Into Nopi.ini itself, where another program's hold keeps the replace from
// getting through: one write at the start, then the file cut after it. A
// program that holds the file open while sharing it for writing (as editors,
// sync clients and scanners do) lets this through. Written so, the file
// keeps everything of its own: attributes, owner, links. A kill between the
// write and the cut leaves the new text followed by line ends only.
int32_t SysRewriteSettingsFile(const char* data, size_t size) {
    std::wstring path = SettingsPath();
    if (Untouchable(GetFileAttributesW(path.c_str())))
        return FileRefused;
    // A missing file is made here; empty for a moment, it reads as missing.
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    if (f == INVALID_HANDLE_VALUE)
        return HeldOpen(GetLastError()) ? FileHeld : FileRefused;
    // Readers are held off while it is written, rather than shown it half
    // done: Windows turns a read of a locked range away. (Wine does not, so
    // there a read at that very moment can see the write under way.)
    OVERLAPPED whole = {};
    if (!LockFileEx(f, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
        CloseHandle(f);
        return FileHeld;
    }
    LARGE_INTEGER old = {};
    GetFileSizeEx(f, &old);
    std::string text(data, size);
    if (old.QuadPart > (LONGLONG)size && (size_t)(old.QuadPart - size) <= PadAtMost)
        for (size_t i = size; i < (size_t)old.QuadPart; i++)
            text += (i - size) % 2 == 0 && i + 1 < (size_t)old.QuadPart ? '\r' : '\n';
    bool written = WriteAll(f, text.data(), text.size());
    if (written && old.QuadPart > (LONGLONG)size) {
        LARGE_INTEGER end;
        end.QuadPart = (LONGLONG)size;
        // A cut that fails leaves line ends after the text, which read as none.
        if (SetFilePointerEx(f, end, 0, FILE_BEGIN))
            SetEndOfFile(f);
    }
    FlushFileBuffers(f);
    UnlockFileEx(f, 0, MAXDWORD, MAXDWORD, &whole);
    CloseHandle(f);
    return written ? FileDone : FileRefused;
}

// Ours and what a killed save of any run left, by name and by text. One
// that another instance is still using may go too: its rename then finds
// nothing and it writes the file in place, so Nopi.ini stays whole.
int32_t SysRemoveSettingsTemp() {
    std::wstring folder = SettingsFolder();
    int32_t result = FileDone;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(LongForm(folder + TempStart + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return FileDone;   // no such file: nothing of ours is left
    do {
        if (!IsTempName(found.cFileName))
            continue;
        std::wstring temp = LongForm(folder + found.cFileName);
        std::string there;
        int32_t state = LookAtTemp(temp, &there);
        if (state == TempHeld)
            result = FileHeld;
        else if (state == TempOurs && !DeleteFileW(temp.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
            result = FileHeld;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return result;
}
