import type { Client } from '../api';
import { CatalogPage } from './CatalogPage';

export interface AgentsViewProps {
  client: Pick<Client, 'getSkills' | 'getAgents' | 'getPersonas'>;
  activeAgents: readonly string[];
  /** Activates or deactivates one agent. */
  onToggle: (id: string) => void;
}

export function AgentsView({ client, activeAgents, onToggle }: AgentsViewProps) {
  return <CatalogPage kind="agent" client={client} active={activeAgents} onToggle={onToggle} />;
}
