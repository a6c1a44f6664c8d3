// Writes url_cases.json: each input (and base, for resolution) with the address Node's WHATWG
// URL parser makes of it (its href), or null when it refuses it. Run with `node
// make_url_cases.mjs > url_cases.json` after adding inputs; the C++ parser is held to the file.
const absolute = [
  // schemes and hosts of the service address
  "https://cloud.example.com", "HTTPS://Cloud.Example.COM/", "http://LOCALHOST", "http://localhost:8080/",
  "http://127.0.0.1", "http://127.1", "http://127.0.1", "http://2130706433/", "http://0x7f.0.0.1/",
  "http://0x7F000001", "http://017700000001", "http://0177.0.0.1", "http://127.0.0.1.", "http://127.0.0.256",
  "http://256.256.256.256", "http://1.2.3.4.5", "http://4294967295", "http://4294967296", "http://0x100000000",
  "http://08.1.1.1", "http://09", "http://0x", "http://0xg", "http://foo.0x", "http://foo.09", "http://foo.1e2",
  "http://1.2.3.09", "http://[::1]", "http://[0:0:0:0:0:0:0:1]", "http://[::1]:80/", "http://[::1]:8443/x",
  "http://[::]", "http://[1:0:0:2::3:0]", "http://[1::2:0:0:3]/", "http://[::ffff:192.168.0.1]",
  "http://[::127.0.0.1]", "http://[1:2:3:4:5:6:7:8]", "http://[1:2:3:4:5:6:7:8:9]", "http://[1:2:3:4:5:6:7]",
  "http://[::1", "http://[:1]", "http://[1:::2]", "http://[::1]]", "http://[g::1]", "http://[12345::1]",
  "http://[::1.2.3]", "http://[::1.2.3.4.5]", "http://[::01.2.3.4]", "http://[::256.2.3.4]", "http://[::1:1.2.3.4]",
  "http://[1:2:3:4:5:6:1.2.3.4]", "http://[1:2:3:4:5:6:7:1.2.3.4]", "http://[0:0:1:0:0:1:0:0]",
  "http://[ABCD::EF01]", "http://[0::0:0:0:0:0:0:0]", "http://[::0:0:0:0:0:0:0]",
  "https://example.com:443/", "https://example.com:0443", "https://example.com:80/", "http://example.com:80",
  "http://example.com:65535", "http://example.com:65536", "http://example.com:-1", "http://example.com:8a",
  "http://example.com:", "http://example.com:/x", "http://example.com:000080", "ws://a:80", "wss://a:443/", "ftp://a:21/",
  // blanks, controls, tabs and line breaks
  "  https://example.com/  ", "\thttps://example.com\n", "\u0000https://example.com\u001f", "ht\ttps://exa\nmple.com/p\rath",
  "https://exa mple.com", "https://example.com/a b", "https://example.com/?a b", "https://example.com/#a b",
  // user names, passwords, queries and fragments
  "https://user@example.com", "https://user:pass@example.com/", "https://:pass@example.com", "https://@example.com",
  "https://a@b@example.com", "https://a:b:c@example.com", "https://us%20er@example.com", "https://us er@example.com",
  "https://example.com?", "https://example.com/?", "https://example.com#", "https://example.com/#x",
  "https://example.com/?a=1&b=2#f", "https://example.com/?q='\"<>`{}", "foo://example.com/?q='\"<>`{}",
  "https://example.com/#\"<>`{} ", "https://example.com/?%zz", "https://example.com/%zz",
  // paths
  "https://example.com/api/", "https://example.com/a/./b/../c", "https://example.com/a/%2e/b/%2E%2e/c",
  "https://example.com/..", "https://example.com/a/..", "https://example.com/a/.", "https://example.com/a/%2e%2E",
  "https://example.com\\a\\b", "https://example.com/a\\b", "https://example.com/^{}`|\"<>", "https://example.com/é",
  "https://example.com/%41", "https://example.com//double", "https:example.com", "https:/example.com",
  "https:///example.com", "https:\\\\example.com", "http://", "http:///", "https://?x", "https://#x",
  // international and odd hosts
  "https://Bücher.example/", "https://xn--bcher-kva.example/", "https://xn--a.example/", "https://EXAMPLE.com.",
  "https://ex%41mple.com/", "https://ex%2Fmple.com/", "https://exa%mple.com", "https://ex<mple.com", "https://ex^mple.com",
  "https://ex_ample.com", "https://-example-.com", "https://a..b", "https://.", "https://..", "https://%2e",
  "https://ＥＸＡＭＰＬＥ.com", "https://faß.de", "https://example.com%00", "https://a\u00adb.com",
  // other schemes
  "ftp://example.com", "file:///etc/passwd", "file://localhost/etc", "file://host/share", "file:c:/x", "file:///C|/x",
  "mailto:someone@example.com", "javascript:alert(1)", "data:text/plain,hi", "about:blank", "foo:", "a+b-c.d:x",
  "1http://example.com", "://example.com", "example.com", "/auth/refresh", "", "   ", "http:", "https:",
  // deep links of the sign-in
  "orvane-torlu://auth/callback?code=abc&state=def", "ORVANE-TORLU://auth/callback?code=a", "orvane-torlu://AUTH/callback",
  "orvane-torlu://auth/callback/", "orvane-torlu://auth:123/callback", "orvane-torlu://user@auth/callback",
  "orvane-torlu://auth/callback#", "orvane-torlu://auth/callback?code=%51x&state=y+z", "orvane-torlu:auth/callback",
  "orvane-torlu:/auth/callback", "orvane-torlu:///callback", "orvane-torlu://auth/./callback", "orvane-torlu://auth/x/../callback",
  "orvane-torlu://a%20uth/callback", "orvane-torlu://au th/callback", "orvane-torlu://[::1]/callback", "orvane-torlu://[::1/callback",
  "orvane-torlu://auth\\callback", "orvane-torlu://auth/call back?x=é#é", "orvane-torlu://auth/callback?a=1#frag",
  "orvane-torlu://ÄUTH/callback", "orvane-torlu://auth:/callback", "orvane-torlu://auth:0/callback", "orvane-torlu://auth:99999/callback",
];
const relative = [
  ["https://example.com/api/", "/auth/refresh"], ["https://example.com:8443/a/b?q#f", "/v1/ask"],
  ["http://127.0.0.1:4000", "/auth/token"], ["http://[::1]:9/x/y/", "/v1/tokens"], ["https://example.com/api/", "auth/refresh"],
  ["https://example.com/api/", "//evil.com/x"], ["https://example.com/api/", "https://evil.com/x"], ["https://example.com/api/", "\\\\evil.com/x"],
  ["https://example.com/api/", "/\\evil.com"], ["https://example.com/api/", "?x"], ["https://example.com/api/", "#y"],
  ["https://example.com/api/", ""], ["https://example.com/a/b/", "../c"], ["https://example.com/a/b/", "/../c"],
  ["https://example.com/", "http:/other"], ["https://example.com/", "https:/other"], ["https://example.com/", "https:other"],
  ["https://example.com/", "/a b?c d#e f"], ["https://example.com/", "mailto:x"], ["orvane-torlu://auth/callback", "/x"],
  ["mailto:x", "/y"], ["mailto:x", "#y"], ["file:///C:/a/b", "/d"], ["file:///a/b", "c"], ["file:///C:/a", "d:/x"],
];
const rows = [];
const href = (input, base) => { try { return new URL(input, base).href; } catch { return null; } };
for (const input of absolute) rows.push({ input, href: href(input) });
for (const [base, input] of relative) rows.push({ base, input, href: href(input, base) });
console.log(JSON.stringify(rows, null, 1));
