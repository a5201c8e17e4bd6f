#pragma once

// The command identifiers that head every update-protocol message on both transports; compared
// whole and with case.
namespace UpdateCommands {

// application -> service, RequestMessage; answered with UPDATE_CMD_REP unless the cloud has none.
inline constexpr char UPDATE_CMD_APP_REQ[] = "69ABCA45-A222-4179-BF79-B24FE175E8D9";
// service -> application or lower service, UpdateMessage.
inline constexpr char UPDATE_CMD_REP[] = "4D22ED11-41A4-41E5-9D11-8858F3D8F319";
// lower service -> upper service, AppInfo; answered with UPDATE_CMD_REP.
inline constexpr char UPDATE_CMD_CLIENT_REQ[] = "B9F997F6-327B-454D-940A-93D1E2A44CC5";
// application -> service, ConfirmMessage; answered with UPDATE_CMD_CONFIRM_REP when it confirms.
inline constexpr char UPDATE_CMD_CONFIRM[] = "1E8FA1BA-CFEC-46A3-BAB8-88262F45E51F";
// service -> application, ConfirmMessage. Written without dashes, unlike the others.
inline constexpr char UPDATE_CMD_CONFIRM_REP[] = "A6831E79124748178DD7D2D8645CDF9B";
// any peer -> the ZeroMQ endpoint: logged, never answered.
inline constexpr char UPDATE_CMD_PING[] = "Ping";

}  // namespace UpdateCommands
