export { LoginLogDownloadButton, loginLogFileName } from './LoginLogDownloadButton';
export type { LoginLogDownloadButtonProps } from './LoginLogDownloadButton';
