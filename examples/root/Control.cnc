Controller Link Enabled (TRUE/FALSE)  : TRUE
Comms Log to Polling.txt (TRUE/FALSE) : FALSE
