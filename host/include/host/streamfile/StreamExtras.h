// What the host's streams keep beyond the stream interface, for the
// intermediate-file writer and the module communicator: the two values a
// double-protocol row carries beside its IEs (the protocol the row came from,
// 1 TD-SCDMA or 2 GSM, and its row number in that stream), and the stream type
// a reloaded stream is given back.
#pragma once

#include <cstdint>

class IStreamFileExtras {
public:
    virtual ~IStreamFileExtras() = default;
    // False when the row has none.
    virtual bool GetMergedRowValues(int row, int32_t& first, int32_t& second) const = 0;
    virtual void SetMergedRowValues(int row, int32_t first, int32_t second) = 0;
    virtual void SetStreamType(int type) = 0;
};
