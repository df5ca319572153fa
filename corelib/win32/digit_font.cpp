#include "digit_font.h"

#include <windows.h>

#include <cwchar>

extern "C" const unsigned char korvaneDigitFontStart[];
extern "C" const unsigned char korvaneDigitFontEnd[];

namespace corelib::win32 {
namespace {

// Faces the stored layouts name that are rarely installed, and what stands in for them.
struct FaceSubstitute {
    const wchar_t* face;
    const wchar_t* substitute;
};
constexpr FaceSubstitute faceSubstitutes[] = {
    {L"DigifaceWide", L"DSEG7 Classic"},
};

int CALLBACK noteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0; // one is enough
}

// Fonts added with AddFontMemResourceEx are not enumerated, so this sees only installed faces.
bool faceInstalled(const std::wstring& face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, noteFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

} // namespace

bool registerDigitFont() {
    static const bool registered = [] {
        DWORD fonts = 0;
        const auto size = static_cast<DWORD>(korvaneDigitFontEnd - korvaneDigitFontStart);
        // The handle stays for the life of the process; the system drops the font at exit.
        return AddFontMemResourceEx(const_cast<unsigned char*>(korvaneDigitFontStart), size, nullptr, &fonts) !=
                   nullptr &&
               fonts > 0;
    }();
    return registered;
}

std::wstring installedFace(const std::wstring& face) {
    for (const auto& s : faceSubstitutes) {
        if (_wcsicmp(face.c_str(), s.face) != 0 || faceInstalled(face)) continue;
        registerDigitFont();
        return s.substitute;
    }
    return face;
}

} // namespace corelib::win32
