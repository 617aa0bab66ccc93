/**
 * The origin the desktop shell serves its embedded copy of the interface on.
 * The shell registers the scheme `tovi` with the host `localhost`; pages loaded
 * from it reach the bridge at the fixed loopback address instead of their origin.
 */
export const EMBEDDED_SCHEME = 'tovi';
export const EMBEDDED_ORIGIN = 'tovi://localhost';
