// Removed once the first profile class lands.
