#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace library {

// The report windows the launchers can open. Each window's code registers its class with a static
// ReportWindowRegistrar, so a window joins its launcher simply by being linked into the library:
//
//     static const library::ReportWindowRegistrar registrar(
//         library::ReportWindowRegistry::RMapeamentoCamaraResfriamentoV8,
//         [] { return new TF_RMapeamentoCamaraResfriamentoV8; });
//
// The factory returns a new top-level window (no parent); the launcher owns it from then on.
class ReportWindowRegistry
{
public:
    using Factory = std::function<QWidget *()>;

    static inline const QString RMapeamentoCamaraResfriamentoV6 =
        QStringLiteral("TF_RMapeamentoCamaraResfriamentoV6");
    static inline const QString RMapeamentoCamaraResfriamentoV8 =
        QStringLiteral("TF_RMapeamentoCamaraResfriamentoV8");
    static inline const QString RMapaRegistroPHV6 = QStringLiteral("TF_RMapaRegistroPHV6");
    static inline const QString RMapaRegistroPHV11 = QStringLiteral("TF_RMapaRegistroPHV11");

    // A later registration of the same class replaces the earlier one; an empty factory removes it.
    static void add(const QString &className, Factory factory);
    static bool contains(const QString &className);

    // The launcher: creates a window of className, stores it as the class's reference and hands it
    // to ShowReportWindow. Throws db::Error when no window of that class is built into the library.
    static void launch(const QString &className, bool modal);

    // The class's library-wide reference: the window its launcher created last (null once freed).
    static QWidget *reference(const QString &className);

    // Frees every report window the launchers created that is still alive (LibExit).
    static void freeOpenWindows();
};

class ReportWindowRegistrar
{
public:
    ReportWindowRegistrar(const QString &className, ReportWindowRegistry::Factory factory);
};

} // namespace library
