// ROZ fixtures written by tests/rozbuilder from the format's own tables.
#pragma once

#include "Score/RozStream.h"

#include <QFile>

#include <memory>
#include <string>
#include <vector>

namespace qv::test {

using Bytes = std::vector<BYTE>;

inline std::string FixturePath(const std::string& name)
{
    return std::string(QV_ROZ_FIXTURE_DIR) + "/" + name + ".roz";
}

inline Bytes FixtureBytes(const std::string& name)
{
    QFile file(QString::fromStdString(FixturePath(name)));
    if (!file.open(QIODevice::ReadOnly))
        return Bytes{};
    const QByteArray content = file.readAll();
    return Bytes(content.begin(), content.end());
}

inline Bytes WrittenBytes(const CRozWriter& writer)
{
    return Bytes(writer.GetBuffer(), writer.GetBuffer() + writer.GetLength());
}

// A reader over the fixture, as a stream of the given version (a run of
// records has no header; one with a header is read by the caller).
inline std::unique_ptr<CRozReader> FixtureReader(const std::string& name, WORD nVersion = ROZ_CURRENT_VERSION)
{
    auto pReader = std::make_unique<CRozReader>(CString(FixturePath(name).c_str()), nullptr);
    if (!pReader->Load())
        return nullptr;
    pReader->SetVersion(nVersion);
    return pReader;
}

} // namespace qv::test
