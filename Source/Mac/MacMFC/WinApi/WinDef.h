// The Win32-shaped scalar types, results and handles the class library is written against.
#pragma once

#include <cstdint>

class QWidget;
class QPainter;

namespace qv {

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;
using LPCSTR = const char*;
using LPSTR = char*;
using LPCTSTR = const char*;
using LPTSTR = char*;
using LPVOID = void*;
using LPCVOID = const void*;
using POSITION = void*; // position of an element in a list or map

// A window handle is the widget itself; a device-context handle is the painter.
using HWND = QWidget*;
using HDC = QPainter*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

constexpr WORD LOWORD(DWORD_PTR value) { return WORD(value & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR value) { return WORD((value >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR value) { return BYTE(value & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR value) { return BYTE((value >> 8) & 0xFF); }
constexpr DWORD MAKELONG(WORD low, WORD high) { return DWORD(low) | (DWORD(high) << 16); }

} // namespace qv
