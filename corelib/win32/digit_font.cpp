#include "digit_font.h"

#include <windows.h>

#include <cwchar>

extern "C" const unsigned char korvaneDigitFontStart[];
extern "C" const unsigned char korvaneDigitFontEnd[];

namespace corelib::win32 {
namespace {

// Faces the stored layouts name that are rarely installed, and what stands in for them: a family,
// and the full name of its regular face.
struct FaceSubstitute {
    const wchar_t* face;
    const wchar_t* family;
    const wchar_t* regular;
};
constexpr FaceSubstitute faceSubstitutes[] = {
    {L"DigifaceWide", L"DSEG7 Classic", L"DSEG7 Classic-Regular"},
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

// The regular face by its full name where the system matches full names, else the family. Where the
// family is installed with a light face beside the regular one (it is on hosts that lend their
// fonts to the system), a request by family name and normal weight may get the light face, whose
// hairline segments draw grey and thin at display sizes.
std::wstring regularFaceOf(const FaceSubstitute& s) {
    LOGFONTW wanted{};
    wanted.lfHeight = -16;
    wanted.lfWeight = FW_NORMAL;
    wcsncpy(wanted.lfFaceName, s.regular, LF_FACESIZE - 1);
    wchar_t realised[LF_FACESIZE] = {};
    if (HFONT font = CreateFontIndirectW(&wanted)) {
        HDC screen = GetDC(nullptr);
        HGDIOBJ before = SelectObject(screen, font);
        GetTextFaceW(screen, LF_FACESIZE, realised);
        SelectObject(screen, before);
        ReleaseDC(nullptr, screen);
        DeleteObject(font);
    }
    return _wcsicmp(realised, s.family) == 0 ? s.regular : s.family;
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
        return regularFaceOf(s);
    }
    return face;
}

} // namespace corelib::win32
