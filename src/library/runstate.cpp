#include "runstate.h"

namespace library {

namespace {

struct State
{
    int depth = 0;
    bool stopRequested = false;
};

// The library serves one thread (ExportBoundary refuses the others).
State &state()
{
    static State s;
    return s;
}

} // namespace

RunState::Frame::Frame() : m_outermost(state().depth == 0)
{
    ++state().depth;
}

RunState::Frame::~Frame()
{
    --state().depth;
}

int RunState::depth()
{
    return state().depth;
}

bool RunState::stopRequested()
{
    return state().stopRequested;
}

void RunState::setStopRequested(bool stop)
{
    state().stopRequested = stop;
}

} // namespace library
