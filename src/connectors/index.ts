export { ConnectorsView, type ConnectorsViewProps } from './ConnectorsView';
export { connectorFamily, connectorGlyph, type ConnectorFamily } from './families';
