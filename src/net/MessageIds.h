#pragma once

#include <QtGlobal>

// The ids of the chat server's messages that this client sends or acts on.
enum class ChatMessageId : quint8 {
    Null = 0x00,
    EnterChat = 0x0A,
    GetChannelList = 0x0B,
    JoinChannel = 0x0C,
    ChatCommand = 0x0E,
    ChatEvent = 0x0F,
    // Leaves the channel without entering another one.
    LeaveChat = 0x10,
    UdpPingResponse = 0x14,
    Ping = 0x25,
    ReadUserData = 0x26,
    WriteUserData = 0x27,
    GetIconData = 0x2D,
    QueryRealms = 0x34,
    LogonResponse2 = 0x3A,
    CreateAccount2 = 0x3D,
    LogonRealmEx = 0x3E,
    NewsInfo = 0x46,
    AuthInfo = 0x50,
    // The server asks the client to register an e-mail address for the account; nothing needs answering.
    SetEmail = 0x59,
};

// The event ids of a chat event (message 0x0F); only the lowest byte counts.
enum class ChatEventId : quint8 {
    ShowUser = 0x01,
    Join = 0x02,
    Leave = 0x03,
    Whisper = 0x04,
    Talk = 0x05,
    Broadcast = 0x06,
    Channel = 0x07,
    UserFlags = 0x09,
    WhisperSent = 0x0A,
    ChannelFull = 0x0D,
    ChannelDoesNotExist = 0x0E,
    ChannelRestricted = 0x0F,
    Info = 0x12,
    Error = 0x13,
    Emote = 0x17,
};

// The ids of the realm server's messages.
enum class RealmMessageId : quint8 {
    Startup = 0x01,
    CharCreate = 0x02,
    CharLogon = 0x07,
    CharDelete = 0x0A,
    Motd = 0x12,
    CharList = 0x17,
};
