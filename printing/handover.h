#pragma once

#include <atomic>

// Decides, once, whether a sheet goes to the print system. The side that sends it claims the
// handover right before the step that hands the sheet over for good; the window gives the sheet
// up when its time is over. Whichever comes first decides, and the other abides by it: a sheet
// given up is never sent, and a sheet handed over is reported as the print system answers.
class HandoverDecision
{
public:
    // Whether the sheet may be handed over now; false once it has been given up.
    bool claimHandover() { return settle(HandedOver); }
    // Whether the sheet counts as not printed now; false once it is being handed over.
    bool giveUp() { return settle(GivenUp); }
    bool isGivenUp() const { return m_state.load() == GivenUp; }

private:
    enum State
    {
        Open,
        HandedOver,
        GivenUp,
    };

    bool settle(State wanted)
    {
        State expected = Open;
        return m_state.compare_exchange_strong(expected, wanted) || expected == wanted;
    }

    std::atomic<State> m_state = Open;
};
