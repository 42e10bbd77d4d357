// The engine's own exception family. Only FileReadException is ever thrown:
// by a network whose weight array is damaged (too short, or a layer header
// without its zero terminator).
#pragma once

#include <exception>

namespace glyphon {

class Exception : public std::exception {
public:
    const char* what() const noexcept override { return "glyphon::Exception"; }
};

class IOException : public virtual Exception {
public:
    const char* what() const noexcept override { return "glyphon::IOException"; }
};

class FileException : public virtual Exception {
public:
    const char* what() const noexcept override { return "glyphon::FileException"; }
};

class FileReadException : public IOException, public FileException {
public:
    const char* what() const noexcept override { return "glyphon::FileReadException"; }
};

} // namespace glyphon
