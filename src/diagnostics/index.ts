export { LoginLogDownloadButton, loginLogFileName } from './LoginLogDownloadButton';
export type { LoginLogDownloadButtonProps } from './LoginLogDownloadButton';
export { initDebugLogger, type DebugLogger, type DebugLoggerOptions } from './debugLogger';
