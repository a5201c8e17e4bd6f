#pragma once

// Names posted through the NotificationCenter, and the objects that come with them.

// A phone logged in; object null.
inline constexpr char kClientConnectedNotification[] = "kClientConnectedNotification";
// The phone left; object null.
inline constexpr char kClientDisconnectedNotification[] = "kClientDisconnectedNotification";
// Posted right after kClientDisconnectedNotification; object null.
inline constexpr char kAllClientsDisconnectedNotification[] = "kAllClientsDisconnectedNotification";

// Mirroring or a slide show started / stopped; object the C string kMirrorAction or kPresenterAction.
inline constexpr char ModeStartNotification[] = "ModeStartNotification";
inline constexpr char ModeStopNotification[] = "ModeStopNotification";
inline constexpr char kMirrorAction[] = "MirrorAction";
inline constexpr char kPresenterAction[] = "PresenterAction";

// Pen events of the picture-show window; object a pointer to a uint32_t holding the first
// coordinate in its low 16 bits and the second in its high 16 bits.
inline constexpr char kZLAnnotationPenDown[] = "kZLAnnotationPenDown";
inline constexpr char kZLAnnotationPenMove[] = "kZLAnnotationPenMove";
inline constexpr char kZLAnnotationPenUp[] = "kZLAnnotationPenUp";
