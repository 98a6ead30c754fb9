#pragma once
// The ports of the site link: the workstation's own ports, plus a host's listening
// network port. A port whose device ([Ports] COMn, CPORTDEVn) is written
// "tcp-listen://address:port" is opened here as a ListenPort; every other port (a
// serial device, "tcp://host:port" for a caller) comes from the workstation's factory.
#include <string>

#include "ports/SerialPort.h"
#include "scale/ScaleSettings.h"

namespace datalink {

class LinkPorts final : public ports::PortFactory {
public:
    // `variables` gives the working variables (CPORTDEV1..CPORTDEV4) as they stand.
    LinkPorts(ports::PortFactory& station, scale::VariableLookup variables)
        : station_(station), variables_(std::move(variables)) {}
    std::unique_ptr<ports::SerialPort> open(std::string_view name, int rxQueue, int txQueue) override;

    // The device a port name leads to ("COM2" -> CPORTDEV2; any other name is itself).
    std::string deviceOf(std::string_view name) const;

private:
    ports::PortFactory& station_;
    scale::VariableLookup variables_;
};

}  // namespace datalink
