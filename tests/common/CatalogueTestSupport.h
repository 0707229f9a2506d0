#pragma once

#include "common/FakePlatform.h"
#include "common/TempProfile.h"
#include "core/catalogue/Session.h"
#include "core/support/DebugLog.h"
#include "core/support/Termination.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// A temporary profile whose folders are a session's folders, with the log
// inside it and a scripted platform.
class CatalogueProfile : public ::testing::Test {
protected:
    TempProfile P;
    ScopedFakePlatform Platform;
    FakePlatform& Fake = Platform.Fake;
    std::unique_ptr<Session> S;

    void SetUp() override {
        DebugLogFilename = LogPath();
        NewSession();
    }
    void TearDown() override {
        S.reset();
        ResetTerminationRequest();
        DebugLogFilename.clear();
    }
    // A new run's session on the same profile, as a new process would have.
    void NewSession() {
        S = std::make_unique<Session>();
        S->FormsFolder = P.Forms();
        S->HelpFolder = P.Forms() + "Help/";
        S->HostDataFolder = P.HostData();
        ResetTerminationRequest();
    }

    QString LogPath() const { return P.Forms() + "FormDesigner-debug.txt"; }
    QString KestrovaPath() const { return P.Forms() + "KestrovaFormAliases.ini"; }
    QString CustomPath() const { return P.Forms() + "CustomFormAliases.ini"; }
    QString SettingsPath() const { return P.HostData() + "Kestrova.ini"; }

    // Lines of the debug log so far, each with its level prefix.
    QStringList Log() const {
        const QString text = QString::fromUtf8(P.Read(LogPath()));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }
    void ClearLog() const { QFile::remove(LogPath()); }

    // The records of FormCatalogue as (key, file name) pairs.
    std::vector<std::pair<QString, QString>> Records() const {
        std::vector<std::pair<QString, QString>> out;
        const TDralFormList& list = S->FormCatalogue;
        for (int i = 0; i < list.Count(); ++i)
            out.emplace_back(list.GetRecord(i)->KeyName, list.GetRecord(i)->FileName);
        return out;
    }
};

// Whether wanted occurs in lines in this order (other lines may come between).
inline bool InOrder(const QStringList& lines, const QStringList& wanted) {
    qsizetype at = 0;
    for (const QString& line : lines)
        if (at < wanted.size() && line == wanted.at(at))
            ++at;
    return at == wanted.size();
}

// Lines of lines starting with prefix.
inline QStringList Starting(const QStringList& lines, const QString& prefix) {
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(prefix))
            out << l;
    return out;
}
