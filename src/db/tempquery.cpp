#include "tempquery.h"

namespace db {

TempQuery::TempQuery(Connection &connection, std::source_location origin) : Query(connection, origin) {}

TempQuery::~TempQuery() = default;

DataSet &TempQuery::openDataSet()
{
    // Re-running keeps the same data set, so a reference from an earlier run stays valid.
    if (!m_dataSet)
        m_dataSet = std::make_unique<DataSet>();
    m_dataSet->open(*this);
    return *m_dataSet;
}

} // namespace db
