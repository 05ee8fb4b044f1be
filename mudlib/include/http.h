// http.h - the port of the web page of who is online (/secure/http).
#define HTTP_PORT 4090
