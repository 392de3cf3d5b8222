#include "tempquery.h"

namespace db {

TempQuery::TempQuery(Connection &connection) : Query(connection) {}

TempQuery::~TempQuery() = default;

DataSet &TempQuery::openDataSet()
{
    m_dataSet = std::make_unique<DataSet>();
    m_dataSet->open(*this);
    return *m_dataSet;
}

} // namespace db
