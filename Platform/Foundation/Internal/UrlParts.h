// URLs as text and in parts (RFC 3986): scheme://user:password@host:port/path?query#fragment. A
// part that is missing is not the same as an empty one. Parts are as they are written, percent
// signs and all; text outside ASCII is no URL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brindle::internal {

struct UrlParts {
  std::optional<std::string> scheme;
  std::optional<std::string> user;
  std::optional<std::string> password;
  /// With the brackets of a numeric address. Never missing beside a user or a port.
  std::optional<std::string> host;
  /// Digits, or nothing behind the colon.
  std::optional<std::string> port;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  friend bool operator==(const UrlParts&, const UrlParts&) = default;
};

/// The parts of a URL, or of a reference to be resolved against one. Nothing for illegal text.
std::optional<UrlParts> parseUrl(std::string_view text);

/// The URL as text. What was parsed comes back as it was.
std::string textOfUrl(const UrlParts& parts);

/// What a reference means in a document at `base`, which has a scheme: section 5.2 of the RFC.
UrlParts resolveUrl(const UrlParts& base, const UrlParts& reference);

/// The path without "." and ".." segments: section 5.2.4.
std::string removeDotSegments(std::string_view path);

/// The bytes that the text stands for: two digits behind each percent sign become one byte.
std::string percentDecoded(std::string_view text);
/// Bytes as a path, each but letters, digits and "-._~/!$&'()*+,=@" behind a percent sign.
std::string percentEncodedPath(std::string_view bytes);

}  // namespace brindle::internal
