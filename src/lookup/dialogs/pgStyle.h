#pragma once

// How a lookup dialog offers its rows: a plain pick list, or a pick list with the search panel.
enum pgStyle
{
    pgSingle,
    pgWordSearch
};
