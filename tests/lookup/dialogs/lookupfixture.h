#pragma once

#include "db/connection.h"
#include "plantdb/embeddedbackend.h"
#include "plantdb/fixturebuilder.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

// A plant with a few carcass destinations, and a connection to it.
//   UE  "União Européia"  trace class UE
//   CHI "China"           trace class CHI
//   EXP "Exportação"      no trace class
//   RUS "Rússia"          inactive, no trace class
//   HIL "Cota Hilton"     trace class HIL
struct LookupFixture
{
    QTemporaryDir dir;
    std::unique_ptr<plantdb::FixtureBuilder> plant;
    std::unique_ptr<db::Connection> connection;

    LookupFixture()
    {
        plantdb::registerEmbeddedBackend();
        plant = std::make_unique<plantdb::FixtureBuilder>(dir.filePath(QStringLiteral("plant.db")));
        plant->destination(QStringLiteral("UE"), QStringLiteral("União Européia"));
        plant->destination(QStringLiteral("CHI"), QStringLiteral("China"));
        plant->destination(QStringLiteral("EXP"), QStringLiteral("Exportação")).traceClass(QVariant());
        plant->destination(QStringLiteral("RUS"), QStringLiteral("Rússia")).traceClass(QVariant()).inactive();
        plant->destination(QStringLiteral("HIL"), QStringLiteral("Cota Hilton"));
        connection = std::make_unique<db::Connection>();
        connection->setDatabase(plant->serverName());
        connection->setUserName(plantdb::FixtureBuilder::User);
        plantdb::FixtureBuilder::enableRoleOnConnect(*connection);
    }
};

// Runs step inside the dialog's modal loop, once the dialog is up; step must close the dialog or
// leave it to be cancelled.
inline void whileShown(QDialog *dialog, std::function<void()> step)
{
    QTimer::singleShot(0, dialog, [dialog, step = std::move(step)] {
        QTRY_VERIFY(dialog->isVisible());
        step();
        if (dialog->isVisible())
            dialog->reject();
    });
}
