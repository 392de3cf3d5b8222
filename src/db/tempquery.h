#pragma once

#include "dataset.h"
#include "query.h"

#include <memory>

namespace db {

// A one-off statement on a connection: build it, run it, let it go out of scope. The driver
// statement and any rows read are released when it is destroyed, whether the run succeeded or not.
class TempQuery : public Query
{
public:
    explicit TempQuery(Connection &connection, std::source_location origin = std::source_location::current());
    ~TempQuery() override;

    // Runs the statement and returns its rows as a data set owned by this query; running it again
    // refreshes that same data set.
    DataSet &openDataSet();

private:
    std::unique_ptr<DataSet> m_dataSet;
};

} // namespace db
