#pragma once

// Whoever wants to see what an AdServerLink costs the network and the server: the tests and the
// bench. The program itself attaches none, and then the link neither counts nor asks its
// connection for byte figures. Every method is called on the link's own thread; none may throw,
// since some are called while the link unwinds from a failed request.
class AdLinkMeter {
public:
    AdLinkMeter() = default;
    virtual ~AdLinkMeter() = default;
    AdLinkMeter(const AdLinkMeter&) = delete;
    AdLinkMeter& operator=(const AdLinkMeter&) = delete;

    // An Internet probe, whatever its outcome.
    virtual void probeMade() noexcept {}
    // An attempt to connect to the server, whether it succeeds or not.
    virtual void connectMade() noexcept {}
    // A connection that had died while idle was made again without a word (after its
    // connectMade()).
    virtual void quietReconnect() noexcept {}
    // A request that waits for the server's answer, reported as it is sent.
    virtual void roundTrip() noexcept {}
    // A count transaction the server rolled back with 1213 is run again.
    virtual void countRetry() noexcept {}
    // Schedule rows the server sent in one refresh, passing the rule or not; reported when the
    // refresh ends, a failed one included.
    virtual void scheduleRowsRead(long long /*rows*/) noexcept {}
    // Bytes on the wire (TLS records included) since the last report, handed over whenever a
    // call on the link ends and before a connection is closed: between calls the figures are
    // complete.
    virtual void wireBytes(long long /*sent*/, long long /*received*/) noexcept {}

    // True asks for every schedule row on the wire, judged on the client alone, so that the
    // server's narrowing can be checked against the whole and its savings measured. Asked once
    // per connection, when the schedule statement is prepared.
    virtual bool wholeSchedule() const noexcept { return false; }
};
