// A small gSOAP plug-in that remembers the WWW-Authenticate headers of the
// last answer on a context, so that a refusal's scheme is read from its
// header even when the header and the body arrive in separate reads.
//
// Threads: per context, like the context itself.
#pragma once

struct soap;

// 0, or a gSOAP error code when the plug-in cannot be registered.
int OnvifAuthHintRegister(struct soap* ctx);
// Forgets what the last answer said.
void OnvifAuthHintClear(struct soap* ctx);
// The WWW-Authenticate values of the last answer, joined by ", "; empty when
// none (or the plug-in is not registered).
const char* OnvifAuthHintGet(struct soap* ctx);
