// Kinds of network-element data and their protocols.
#pragma once

enum NetInfoTypeEnum : int {
    NETINFO_NONE = 0,
    NETINFO_RNC = 1,
    NETINFO_NODEB = 2,
    NETINFO_CELL = 3,
    NETINFO_TD_NEIGHBOUR = 4,
    NETINFO_GSM_NEIGHBOUR = 5,
    NETINFO_CUSTOM_CPI_GROUP = 6,
};

enum ProtocolTypeEnum : int {
    PROTOCOL_NONE = 0,
    PROTOCOL_TDSCDMA = 1,
    PROTOCOL_GSM = 2,
    PROTOCOL_LTE = 7,
};

// File kinds of the wizard's file.
enum NetInfoFileKindEnum : int { NETINFO_FILE_UNKNOWN = 0, NETINFO_FILE_TEXT = 1, NETINFO_FILE_SHEET = 2 };
