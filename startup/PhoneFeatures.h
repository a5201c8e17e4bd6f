#pragma once

class PhoneFeatureRegistry;

// The features the phone drives, built and joined to the phone link: each registers its acts and
// byte commands with the registry and its place in the stop order; the file transfer and local
// command servers are attached to the link, and the link's few callbacks into features, and the
// features' calls into each other, are bound.
// Start-up thread, once, before the network starts.
class PhoneFeatures {
 public:
  // False when a feature claims what another one takes: start-up must not go on.
  static bool Join(PhoneFeatureRegistry& registry);
  // The window classes of the picture viewer and the presenter tools, for the widget factory.
  static void GiveWindowMakers();
};
