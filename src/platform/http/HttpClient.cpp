/*
 * Sends blocking HTTP requests through a libcurl handle that is kept between calls, and splits and
 * percent-encodes URLs. Send resets the handle, sets its options from the Request and waits in
 * curl_easy_perform, while curl calls OnBody and OnHeader to fill the Response and OnProgress to
 * stop a silent or aborted call. Those callbacks work on locals of Send, so their pointers are
 * good only while it runs. Failures come back in the Response's outcome, with no exception of
 * their own.
 */
#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>

namespace http {
namespace {

// curl's global set-up must run before a handle is made; call_once keeps it to a single run when
// clients on several threads send their first request together.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// curl delivers the body in chunks, so each is appended. Returning a count other than the one
// received would make curl fail the transfer.
size_t OnBody(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

// Gets one header line per call. The status line has no colon and is skipped, and a repeated name
// keeps its last value. "Content-Type: text/html" is stored under content-type as text/html,
// without the blank and the line end.
size_t OnHeader(char* data, size_t size, size_t n, void* user) {
  std::string line(data, size * n);
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon), value = line.substr(colon + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto trim = [](std::string& s) {
      while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
      while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(s.begin());
    };
    trim(value);
    (*static_cast<std::map<std::string, std::string>*>(user))[name] = value;
  }
  return size * n;
}

// The longest silence while waiting for the answer (Indy's ReadTimeout). curl's low-speed check
// averages over several seconds, so a request body just sent kept a silent server alive ~7 s.
struct Silence {
  CURL* handle;
  std::chrono::milliseconds limit;
  const std::atomic<bool>* abort;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  // -1 equals no real byte count, so the first comparison registers as a change.
  curl_off_t down = -1, up = -1;
  bool expired = false;
};

// A non-zero return makes curl end the call with CURLE_ABORTED_BY_CALLBACK. A stop through the
// abort flag leaves expired false, which is how Send tells it from a read time-out.
int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto* s = static_cast<Silence*>(user);
  if (s->abort && s->abort->load()) return 1;
  const auto now = std::chrono::steady_clock::now();
  // Until the request is under way (a new connection made, or a kept one taken) the connect
  // time-out is what bounds the wait.
  curl_off_t underWay = 0;
  curl_easy_getinfo(s->handle, CURLINFO_PRETRANSFER_TIME_T, &underWay);
  // Bytes moving in either direction restart the clock. With a limit of 1000 ms and the last
  // change seen at 400 ms, the call ends at the first check after 1400 ms.
  if (underWay == 0 || down != s->down || up != s->up) {
    s->down = down;
    s->up = up;
    s->last = now;
    return 0;
  }
  s->expired = now - s->last > s->limit;
  return s->expired ? 1 : 0;
}

}  // namespace

// The easy handle outlives each call: its connection cache keeps the server's connection open.
struct HttpClient::Handle {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl{nullptr, curl_easy_cleanup};
  char errors[CURL_ERROR_SIZE] = {0};  // curl may write here as long as the handle lives
};

HttpClient::HttpClient() : handle_(std::make_unique<Handle>()) {}
HttpClient::~HttpClient() = default;

Response HttpClient::Send(const Request& req) const {
  GlobalInit();
  Response res;
  if (!handle_->curl) handle_->curl.reset(curl_easy_init());
  if (!handle_->curl) {
    res.error = "curl_easy_init failed";
    return res;
  }
  CURL* h = handle_->curl.get();
  curl_easy_reset(h);  // options of the last call go; its open connections stay
  char* errbuf = handle_->errors;
  errbuf[0] = 0;
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(h, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(req.connectTimeout.count()));
  // Read time-out: abort when fewer than 1 byte/s flows for that long (Indy's ReadTimeout).
  const long readSeconds = std::max<long>(1, static_cast<long>((req.readTimeout.count() + 999) / 1000));
  // The seconds are rounded up and kept at 1 or more, since 0 would switch curl's check off: 1500
  // ms gives 2.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, readSeconds);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(req.connectTimeout.count() + 30 * req.readTimeout.count()));  // backstop only
  Silence silence{h, req.readTimeout, abort_};
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &silence);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &res.body);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &res.headers);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, req.verifyPeer ? 1L : 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, req.verifyPeer ? 2L : 0L);
  if (!req.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, req.caFile.c_str());
  if (!req.clientCert.empty()) curl_easy_setopt(h, CURLOPT_SSLCERT, req.clientCert.c_str());
  if (!req.clientKey.empty()) curl_easy_setopt(h, CURLOPT_SSLKEY, req.clientKey.c_str());
  if (!req.clientKeyPassword.empty()) curl_easy_setopt(h, CURLOPT_KEYPASSWD, req.clientKeyPassword.c_str());
  if (req.basicAuth) {
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(h, CURLOPT_USERNAME, req.basicAuth->first.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, req.basicAuth->second.c_str());
  }

  if (req.method == "GET") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else {
    // CUSTOMREQUEST replaces only the method word; the POST options below still supply the body
    // for methods such as PUT.
    if (req.method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, req.method.c_str());
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // curl keeps this pointer without copying, so req.body must stay unchanged until the call
    // returns. The explicit size lets the body contain zero bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, req.body.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(req.body.size()));
  }
  curl_slist* headers = nullptr;
  // "Name;" is curl's way to send a header with an empty value ("Name:" would drop it).
  for (const auto& hd : req.headers)
    headers = curl_slist_append(headers, (hd.value.empty() ? hd.name + ";" : hd.name + ": " + hd.value).c_str());
  headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

  const CURLcode rc = curl_easy_perform(h);
  // The handle outlives this call, so it has to let go of the list before the list is freed.
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  curl_easy_getinfo(h, CURLINFO_TOTAL_TIME, &res.seconds);
  if (rc == CURLE_ABORTED_BY_CALLBACK && silence.expired) {
    res.outcome = Response::Outcome::Timeout;
    res.error = "Read timed out after " + std::to_string(req.readTimeout.count()) + " ms";
    return res;
  }
  if (rc != CURLE_OK) {
    // A connect time-out ends here as Timeout too, because curl reports it with the same code as
    // the overall limit. A stop through the abort flag becomes NetworkError.
    res.outcome = rc == CURLE_OPERATION_TIMEDOUT ? Response::Outcome::Timeout : Response::Outcome::NetworkError;
    res.refused = rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST;
    res.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    return res;
  }
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &res.status);
  // Redirects are not followed, so a 302 ends as HttpError with its location header kept.
  res.outcome = res.status >= 200 && res.status < 300 ? Response::Outcome::Ok : Response::Outcome::HttpError;
  return res;
}

// After the scheme, "host:8443/a" gives host, port 8443 and path /a; without a slash the path is
// "/". A missing scheme separator or an empty host gives nullopt.
std::optional<Url> ParseUrl(const std::string& url) {
  Url u;
  auto sep = url.find("://");
  if (sep == std::string::npos) return std::nullopt;
  u.scheme = url.substr(0, sep);
  std::string rest = url.substr(sep + 3);
  auto slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  u.path = slash == std::string::npos ? "/" : rest.substr(slash);
  auto colon = authority.rfind(':');
  if (colon != std::string::npos && authority.find(']') == std::string::npos) {
    u.host = authority.substr(0, colon);
    u.port = authority.substr(colon + 1);
  } else {
    u.host = authority;
  }
  if (u.host.empty()) return std::nullopt;
  return u;
}

namespace {

// Works on bytes, so a two-byte UTF-8 character yields two escapes: C3 A9 becomes %C3%A9. With
// keepDot false, a dot becomes %2E.
std::string PercentEncode(const std::string& s, bool keepDot) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || (c == '.' && keepDot) || c == '~')
      out += static_cast<char>(c);
    else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string UrlEncode(const std::string& s) { return PercentEncode(s, true); }
std::string EncodePathSegment(const std::string& s) { return PercentEncode(s, false); }

}  // namespace http
